/*
 * The resource file names, in ResourceId order, and the shared ShellData.
 */
#include "shell/shell_data.h"

const char* const RESOURCE_NAMES[RES_COUNT] = {"BKGND.SHL", "MENU.SHL",  "PRODUCTS.SHL", "INSTRUCT.SHL",
                                               "QUICK.SHL", "ORDER.SHL", "NAME.SHL"};

ShellData shellData;
