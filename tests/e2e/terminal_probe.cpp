// A small program on the terminal binding for the end-to-end tests: it shows every key it
// gets as PC key codes, and can start another program, so that the keyboard and exec can be
// checked in a real terminal without the shell's menus.
//
// Usage: terminal_probe [--wait-before MS] [--exec PROGRAM] [--exec-emulator PROGRAM]
//                       [--log FILE]
//   --wait-before MS  sleep this long before anything is shown (keys typed meanwhile are
//                     type-ahead, typed before raw mode)
//   --exec PROGRAM    the key "x" runs PROGRAM (a file of the current directory) in place
//                     of the probe; when that fails, "exec failed" is shown and keys go on
//   --exec-emulator PROGRAM  the same, handed over as the DOS emulator is (it draws in a
//                     window of its own)
//   --log FILE        after each key, FILE holds the key list as row 3 shows it (for a
//                     terminal whose screen a test cannot read)
// Keys: "q" ends the probe (exit code 0). Row 3 lists every key so far: a plain key as its
// code, an extended one as 0:scan. Rows 10 to 20 hold a window of light grey blanks, with a
// line of text in it, on the probe's blue.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "machine/console.h"
#include "machine/host.h"
#include "machine/launch_plan.h"
#include "machine/system.h"

namespace {

void Show(const std::string& keys, const char* note) {
    ConSetAttr(0x1F);
    ConClear();
    ConGotoXY(1, 1);
    ConPrint("TERMINAL PROBE");
    ConGotoXY(1, 2);
    ConPrint("%s", note);
    ConGotoXY(1, 3);
    ConPrint("keys:%s", keys.c_str());
    ConSetAttr(0x70);
    for (int y = 10; y <= 20; ++y) {
        ConGotoXY(5, y);
        ConPrint("%71s", "");
    }
    ConGotoXY(8, 12);
    ConPrint("A window of light grey");
}

void Log(const char* path, const std::string& keys) {
    if (path == nullptr) return;
    std::ofstream(path, std::ios::trunc) << "keys:" << keys << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    const char* program = nullptr;
    bool asEmulator = false;
    const char* log = nullptr;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--wait-before") == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[i + 1])));
        } else if (std::strcmp(argv[i], "--exec") == 0 || std::strcmp(argv[i], "--exec-emulator") == 0) {
            program = argv[i + 1];
            asEmulator = std::strcmp(argv[i], "--exec-emulator") == 0;
        } else if (std::strcmp(argv[i], "--log") == 0) {
            log = argv[i + 1];
        }
    }
    std::string keys;
    const char* note = "ready";
    ConSetCursor(CURSOR_HIDDEN);
    for (;;) {
        Show(keys, note);
        int key = KeyGet();
        if (key == 0) {
            keys += " 0:" + std::to_string(KeyGet());
            Log(log, keys);
            continue;
        }
        keys += " " + std::to_string(key);
        Log(log, keys);
        if (key == 'q') Terminate(0);
        if (key == 'x' && program != nullptr) {
            if (asEmulator) {
                // A DOS program's plan, with PROGRAM as the emulator and a display for it.
                setenv("TEXTSHELL_DOS", program, 1);
                setenv("SDL_VIDEODRIVER", "dummy", 1);
                ProgramFile dos;
                dos.head = {'M', 'Z'};
                HostLaunch(PlanLaunch("PROBE.EXE", dos, {"one"}));
            } else {
                const char* childArgv[] = {program, "one", nullptr};
                ExecProgram(program, childArgv);
            }
            note = "exec failed";
        }
    }
}
