#include "loadscn/viewer.h"

#include <string>

#include "loadscn/end_files.h"
#include "machine/console.h"
#include "machine/system.h"

namespace {

[[noreturn]] void Fail(const std::string& message) {
    ConSetAttr(MakeAttr(COLOR_BLACK, COLOR_LIGHTGRAY));
    ConClear();
    StdPrint("%s", message.c_str());
    ConSetCursor(CURSOR_NORMAL);
    Terminate(1);
}

}  // namespace

void EndScreenMain(int argc, const char* const argv[]) {
    if (argc != 3) Fail("usage: LOADSCN.EXE LAST.SHL ENDSCN.SCN\n");
    std::string farewell;
    std::string problem = ReadFarewell(argv[1], farewell);
    if (!problem.empty()) Fail(problem);
    uint8_t image[SCREEN_BYTES];
    problem = ReadEndScreen(argv[2], image);
    if (!problem.empty()) Fail(problem);

    ConWriteScreen(image, SCREEN_BYTES);
    ConSetCursor(CURSOR_HIDDEN);
    // An extended key arrives as two bytes: take both, so none is left over for whatever
    // reads the keyboard next.
    if (KeyGet() == 0) KeyGet();

    ConSetAttr(MakeAttr(COLOR_BLACK, COLOR_LIGHTGRAY));
    ConGotoXY(1, FAREWELL_ROW);
    ConWrite(std::string(SCREEN_COLS, ' ').c_str(), SCREEN_COLS);  // leaves the cursor on row 25
    ConGotoXY(1, FAREWELL_ROW);
    ConWrite(farewell.data(), static_cast<int>(farewell.size()));
    ConGotoXY(1, FAREWELL_ROW + 1);
    ConSetCursor(CURSOR_NORMAL);
    Terminate(0);
}
