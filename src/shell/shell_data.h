// What the shell driver owns for the life of the process: the resource set and its records.
#pragma once

#include <cstdint>

#include "present/presenter_state.h"

/// The resource files, in the order they load.
enum ResourceId { RES_BKGND, RES_MENU, RES_PRODUCTS, RES_INSTRUCT, RES_QUICK, RES_ORDER, RES_NAME, RES_COUNT };

/// File names of the resource set, indexed by ResourceId.
extern const char* const RESOURCE_NAMES[RES_COUNT];

/// Everything the driver owns for the life of the process.
struct ShellData {
    uint8_t* data[RES_COUNT];   ///< far block of each loaded resource, never released
    uint32_t size[RES_COUNT];   ///< bytes of each loaded resource, as BLoad returned them
    char exeName[13];           ///< NAME.SHL's bytes + ".EXE", NUL-ended
    int argc;                   ///< the shell's own argument count, program name included
    const char* const* argv;    ///< the shell's own argument vector, null-ended
    PresenterState document;    ///< the menu, the documents shown from it and the printed ones
    PresenterState dialogue;    ///< the print dialogue's screens; never indexed
};
extern ShellData shellData;
