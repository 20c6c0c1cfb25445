// Until printing lands, the print dialogue returns at once.
#include "shell/shell.h"

void PrintDialogue() {}
