// The fatal path of every layer: the screen reset, the message on standard output, the end of
// the run.
#include <cstdarg>

#include "machine/console.h"
#include "machine/format.h"
#include "machine/system.h"

void ShellError(const char* format, ...) {
    ConSetTextColor(COLOR_LIGHTGRAY);
    ConSetBackColor(COLOR_BLACK);
    ConClear();
    if (format != nullptr && *format != '\0') {
        va_list args;
        va_start(args, format);
        std::string message = FormatText(format, args);
        va_end(args);
        StdPrint("%s", message.c_str());
    }
    ConSetCursor(CURSOR_NORMAL);
    Terminate(0);
}
