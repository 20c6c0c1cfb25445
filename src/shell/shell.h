// The shell driver: start-up, the resource set it owns, the fatal-error path and the
// background repaint that every screen starts with.
#pragma once

#include <cstdint>

#include "present/presenter_state.h"

/// The resource files, in the order they load.
enum ResourceId { RES_BKGND, RES_MENU, RES_PRODUCTS, RES_INSTRUCT, RES_QUICK, RES_ORDER, RES_NAME, RES_COUNT };

/// File names of the resource set, indexed by ResourceId.
extern const char* const RESOURCE_NAMES[RES_COUNT];

constexpr uint32_t BACKGROUND_HEADER = 7;     // bytes skipped before the screen image
constexpr uint32_t BACKGROUND_SIZE = 7 + 4000;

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

/// The loaded BKGND.SHL, header included; set once, right after it loads.
extern uint8_t* backgroundImage;

/// Program entry: /VER and /? print and return 0; anything else runs the shell, which ends
/// only by ShellError or by replacing the process.
int ShellMain(int argc, const char* const argv[]);

/// Fatal error: light grey on black, clear screen, the message (a format with %s and %d) on
/// standard output at the top left, normal cursor, exit code 0.
[[noreturn]] void ShellError(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Copies the 4000 bytes after the background's 7-byte header into video memory.
void RestoreBackground();

/// The menu loop; never returns.
[[noreturn]] void MenuLoop();

/// Readies the document record to show or print a loaded document: the text starts at buffer,
/// its last byte becomes the end-of-text NUL, and its pages are indexed.
void PrepareDocument(uint8_t* buffer, uint32_t size);

/// The print dialogue of menu choice 4; returns when it is over.
void PrintDialogue();

/// 1 when printer port 1 reports exactly the ready status (0x90), else 0.
int PrinterReady();
