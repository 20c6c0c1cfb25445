// shltool web on a set of many files: the time to publish it into a new folder, and again over
// the site it made (--overwrite). Every byte is on the disk when shltool reports it written,
// so the figure includes the sync; it depends on the disk and on what else writes to it.
//
// Usage: bench_publish [--files=N] [--runs=R]
// Prints one "name value" line per figure: the median of R runs (3 by default) for a set of
// N files (10,000 by default) besides those of shltool new, in milliseconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
constexpr char SHLTOOL[] = TEXTSHELL_BINARY_DIR "/shltool";

void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

/// Runs command (a shell line) and returns its time in milliseconds; exits on failure.
double Timed(const std::string& command) {
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "bench_publish: failed: %s\n", command.c_str());
        std::exit(1);
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int files = 10000, runs = 3;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--files=", 8) == 0)
            files = std::atoi(argv[i] + 8);
        else if (std::strncmp(argv[i], "--runs=", 7) == 0)
            runs = std::atoi(argv[i] + 7);
    }
    // Beside the build tree, on the disk a publisher writes to (not a memory file system).
    const fs::path dir = fs::path(TEXTSHELL_BINARY_DIR) / "bench-publish";
    fs::remove_all(dir);
    fs::create_directories(dir / "web");
    for (const char* name : {"index.html", "textshell.mjs", "textshell.wasm", "LICENSES.txt"})
        Write(dir / "web" / name, std::string("the page's ") + name);
    const std::string in = "cd '" + dir.string() + "' && SHLTOOL_WEB=web ";
    Timed(in + SHLTOOL + " new set --game GAME >/dev/null");
    char name[32];
    for (int i = 0; i < files; ++i) {
        std::snprintf(name, sizeof name, "F%05d.DAT", i);
        Write(dir / "set" / name, std::string("file ") + name + " of the set\n");
    }
    std::vector<double> fresh, again;
    for (int run = 0; run < runs; ++run) {
        fs::remove_all(dir / "site");
        Timed("sync");
        fresh.push_back(Timed(in + SHLTOOL + " web set site >/dev/null"));
        again.push_back(Timed(in + SHLTOOL + " web --overwrite set site >/dev/null"));
    }
    std::printf("publish_new_ms %.0f\npublish_overwrite_ms %.0f\nfiles %d\n", Median(fresh), Median(again), files);
    fs::remove_all(dir);
    return 0;
}
