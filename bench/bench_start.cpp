// The real START in a terminal: the CPU time and peak memory from start to the first menu,
// and the bytes the terminal receives for the first menu, a document's first page, a page
// turn and a key that changes nothing on the screen. START runs on a pseudo-terminal of
// 80 x 25 in the built demo set; a screen counts as drawn once the output has been quiet for
// a while.
//
// Usage: bench_start [--runs=N] [--quiet-ms=MS]
// Prints one "name value" line per figure; the CPU time and memory are the median of N runs
// (5 by default), the byte counts those of the first run (every run sends the same bytes).
#include <fcntl.h>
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
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Options {
    int runs = 5;
    int quietMs = 400;
};

struct Figures {
    double startCpuMs = 0;
    long peakRssKb = 0;
    size_t menuBytes = 0;
    size_t documentBytes = 0;
    size_t pageTurnBytes = 0;
    size_t unchangedBytes = 0;
};

using Clock = std::chrono::steady_clock;

// Answers the queries a terminal answers, should the shell ask: the primary device
// attributes, the cursor position, the default colours.
void AnswerQueries(int master, const std::string& out) {
    struct Reply {
        const char* query;
        const char* answer;
    } const replies[] = {
        {"\x1b[c", "\x1b[?62;22c"},
        {"\x1b[0c", "\x1b[?62;22c"},
        {"\x1b[6n", "\x1b[1;1R"},
        {"\x1b]10;?", "\x1b]10;rgb:aaaa/aaaa/aaaa\x1b\\"},
        {"\x1b]11;?", "\x1b]11;rgb:0000/0000/0000\x1b\\"},
    };
    for (const Reply& r : replies)
        for (size_t at = out.find(r.query); at != std::string::npos; at = out.find(r.query, at + 1))
            (void)!write(master, r.answer, std::strlen(r.answer));
}

// Reads what the terminal receives until it has been quiet for quietMs (after at least one
// byte, unless allowNothing), or the deadline passes. Returns the bytes read.
std::string ReadUntilQuiet(int master, int quietMs, bool allowNothing) {
    std::string got;
    Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
    for (;;) {
        pollfd p{master, POLLIN, 0};
        int ready = poll(&p, 1, quietMs);
        if (ready == 0 && (!got.empty() || allowNothing)) break;
        if (Clock::now() > deadline) break;
        if (ready < 0) continue;
        if (ready == 0) continue;
        char buffer[4096];
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        std::string chunk(buffer, static_cast<size_t>(n));
        AnswerQueries(master, chunk);
        got += chunk;
    }
    return got;
}

// CPU time the process has run, in milliseconds: the scheduler's own count in nanoseconds.
double CpuMs(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    unsigned long long ns = 0;
    in >> ns;
    return static_cast<double>(ns) / 1e6;
}

long PeakRssKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

bool RunOnce(const Options& options, Figures& f) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) {
        std::perror("forkpty");
        return false;
    }
    if (pid == 0) {
        if (chdir(TEXTSHELL_BINARY_DIR "/demo") != 0) _exit(127);
        // A terminal of 16 colours, with UTF-8 glyphs.
        setenv("TERM", "xterm", 1);
        unsetenv("COLORTERM");
        setenv("LC_ALL", "C.UTF-8", 1);
        execl(TEXTSHELL_BINARY_DIR "/START", "START", static_cast<char*>(nullptr));
        _exit(127);
    }
    f.menuBytes = ReadUntilQuiet(master, options.quietMs, false).size();
    f.startCpuMs = CpuMs(pid);
    f.peakRssKb = PeakRssKb(pid);
    auto send = [&](const char* keys) { (void)!write(master, keys, std::strlen(keys)); };
    send("2");  // the instructions
    f.documentBytes = ReadUntilQuiet(master, options.quietMs, false).size();
    send("\x1b[6~");  // PgDn
    f.pageTurnBytes = ReadUntilQuiet(master, options.quietMs, false).size();
    send("x");  // a key that reading does not take: the screen stays as it is
    f.unchangedBytes = ReadUntilQuiet(master, options.quietMs, true).size();
    kill(pid, SIGTERM);
    ReadUntilQuiet(master, 100, true);
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    return f.menuBytes > 0;
}

template <class T>
T Median(std::vector<T> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--runs=", 7) == 0) {
            options.runs = std::max(1, std::atoi(argv[i] + 7));
        } else if (std::strncmp(argv[i], "--quiet-ms=", 11) == 0) {
            options.quietMs = std::max(50, std::atoi(argv[i] + 11));
        } else {
            std::fprintf(stderr, "usage: bench_start [--runs=N] [--quiet-ms=MS]\n");
            return 2;
        }
    }
    std::vector<Figures> runs;
    for (int r = 0; r < options.runs; ++r) {
        Figures f;
        if (!RunOnce(options, f)) {
            std::fprintf(stderr, "bench_start: START drew nothing (is the demo set built?)\n");
            return 1;
        }
        runs.push_back(f);
    }
    std::vector<double> cpu;
    std::vector<long> rss;
    for (const Figures& f : runs) {
        cpu.push_back(f.startCpuMs);
        rss.push_back(f.peakRssKb);
    }
    std::printf("start_cpu_ms %.2f\n", Median(cpu));
    std::printf("start_cpu_ms_min %.2f\n", *std::min_element(cpu.begin(), cpu.end()));
    std::printf("peak_rss_kb %ld\n", Median(rss));
    std::printf("menu_bytes %zu\n", runs[0].menuBytes);
    std::printf("document_bytes %zu\n", runs[0].documentBytes);
    std::printf("page_turn_bytes %zu\n", runs[0].pageTurnBytes);
    std::printf("unchanged_screen_bytes %zu\n", runs[0].unchangedBytes);
    return 0;
}
