// Placeholder terminal binding: whole-frame repaint, basic keys. Replaced by the full binding.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "machine/host.h"
#include "machine/pc.h"

namespace {
int tty = -1;
termios saved;
bool raw = false;

void Restore() {
    if (raw) {
        const char* show = "\x1b[0m\x1b[?25h";
        (void)!write(tty, show, 9);
        tcsetattr(tty, TCSANOW, &saved);
        raw = false;
    }
}

void Open() {
    if (tty >= 0) return;
    tty = open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (tty < 0) return;
    tcgetattr(tty, &saved);
    termios t = saved;
    cfmakeraw(&t);
    t.c_lflag |= ISIG;
    tcsetattr(tty, TCSANOW, &t);
    raw = true;
    std::atexit(Restore);
}
}  // namespace

void HostPresent() {
    Open();
    if (tty < 0) return;
    static const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    PcScreen& s = PcVideo();
    std::string out = "\x1b[?25l\x1b[H";
    for (int y = 0; y < 25; ++y) {
        out += "\x1b[" + std::to_string(y + 1) + ";1H";
        for (int x = 0; x < 80; ++x) {
            uint8_t c = s.cells[(y * 80 + x) * 2], a = s.cells[(y * 80 + x) * 2 + 1];
            out += "\x1b[0;" + std::to_string((a & 8 ? 90 : 30) + ansi[a & 7]) + ";" +
                   std::to_string(40 + ansi[(a >> 4) & 7]) + "m";
            out += (c >= 32 && c < 127) ? static_cast<char>(c) : '?';
        }
    }
    out += "\x1b[0m\x1b[" + std::to_string(s.cursorY) + ";" + std::to_string(s.cursorX) + "H";
    if (s.cursorShape != 0) out += "\x1b[?25h";
    (void)!write(tty, out.data(), out.size());
}

void HostPollKeys() {}

void HostWaitKeys() {
    Open();
    uint8_t b;
    if (tty < 0 || read(tty, &b, 1) != 1) HostTerminate(0);
    PcQueueKeys(&b, 1);
}

void HostStdOut(const char* bytes, int count) {
    (void)!write(1, bytes, static_cast<size_t>(count));
}

void HostExec(const std::string& path, const std::vector<std::string>& argv) {
    Restore();
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(path.c_str(), args.data());
}

void HostTerminate(int code) {
    if (tty >= 0) HostPresent();
    Restore();
    std::fflush(stdout);
    std::_Exit(code);
}
