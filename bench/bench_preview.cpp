// shltool preview's author loop: the time from a saved file to the screen drawn again. The
// preview runs on a pseudo-terminal of 80 x 25 on a set made by shltool new; each round saves
// MENU.SHL with a new title (a new file renamed into place, as editors save) and times until
// the terminal receives the new frame, which the preview writes at once.
//
// Usage: bench_preview [--runs=N]
// Prints one "name value" line per figure: the median and the slowest of N saves (20 by
// default), in milliseconds.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr char SHLTOOL[] = TEXTSHELL_BINARY_DIR "/shltool";

// Answers the device attributes request, which the display sends at start.
void AnswerQueries(int master, const std::string& out) {
    if (out.find("\x1b[c") != std::string::npos || out.find("\x1b[0c") != std::string::npos)
        (void)!write(master, "\x1b[?62;22c", 9);
}

// Reads what the terminal receives: waits up to 10 seconds for the first bytes, then until
// the output has been quiet for quietMs. Returns the bytes read.
std::string ReadFrame(int master, int quietMs) {
    std::string got;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
        pollfd p{master, POLLIN, 0};
        const int ready = poll(&p, 1, got.empty() ? 100 : quietMs);
        if (ready == 0 && !got.empty()) break;
        if (ready <= 0) continue;
        char buffer[4096];
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        const std::string chunk(buffer, static_cast<size_t>(n));
        AnswerQueries(master, chunk);
        got += chunk;
    }
    return got;
}

/// Waits up to 10 seconds for output; true when some came.
bool FirstBytes(int master) {
    pollfd p{master, POLLIN, 0};
    return poll(&p, 1, 10000) > 0;
}

void Save(const std::string& path, const std::string& bytes) {
    {
        std::ofstream out(path + ".new", std::ios::binary);
        out << bytes;
    }
    std::filesystem::rename(path + ".new", path);
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 20;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--runs=", 7) == 0) {
            runs = std::max(1, std::atoi(argv[i] + 7));
        } else {
            std::fprintf(stderr, "usage: bench_preview [--runs=N]\n");
            return 2;
        }
    }
    char pattern[] = "/tmp/bench-preview-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    const std::string dir = pattern, set = dir + "/set";
    if (std::system((std::string(SHLTOOL) + " new " + set + " --game BENCH >/dev/null").c_str()) != 0) return 1;
    std::string menu;
    {
        std::ifstream in(set + "/MENU.SHL", std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        menu = all.str();
    }
    const size_t title = menu.find(" BENCH ");

    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) return 1;
    if (pid == 0) {
        setenv("TERM", "xterm-256color", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        execl(SHLTOOL, "shltool", "preview", set.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    bool ok = ReadFrame(master, 300).find("select") != std::string::npos;
    std::vector<double> ms;
    for (int round = 0; ok && round < runs; ++round) {
        char name[32];
        std::snprintf(name, sizeof name, " SAVE %04d ", round);
        std::string changed = menu;
        changed.replace(title, 7, name);
        const Clock::time_point saved = Clock::now();
        Save(set + "/MENU.SHL", changed);
        ok = FirstBytes(master);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - saved).count());
        ReadFrame(master, 50);
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    close(master);
    std::filesystem::remove_all(dir);
    if (!ok) {
        std::fprintf(stderr, "bench_preview: the preview did not draw the change\n");
        return 1;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("preview_redraw_ms %.1f\n", ms[ms.size() / 2]);
    std::printf("preview_redraw_ms_max %.1f\n", ms.back());
    return 0;
}
