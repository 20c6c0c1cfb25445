/*
 * Shared helpers for shltool's commands. They report failures with an exit code, run a command so
 * that any exception becomes a usage exit, and answer help requests. They read files either whole
 * under a size limit or the way the shell reads a resource, load bytes through the headless
 * machine's BLoad, and format counts and JSON strings. Both file readers open without blocking, so
 * a FIFO with no writer does not stall the tool. Each load resets the headless machine and its
 * files before and after, so no load sees what an earlier one left behind.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <new>

#include "machine/headless.h"
#include "machine/system.h"
#include "resource/bload.h"
#include "shltool.h"

// Returns code so that a caller can write return Fail(...).
int Fail(int code, const std::string& message) {
    std::cerr << "shltool: " << message << "\n";
    return code;
}

// Any exception thrown by the command becomes EXIT_USAGE, with a message that says the command
// stopped.
int RunCommand(int (*run)(const std::vector<std::string>& args), const std::vector<std::string>& args) {
    try {
        return run(args);
    } catch (const std::bad_alloc&) {
        return Fail(EXIT_USAGE, "out of memory: the command stopped");
    } catch (const std::exception& e) {
        return Fail(EXIT_USAGE, std::string("internal error: ") + e.what() + "; the command stopped");
    } catch (...) {
        return Fail(EXIT_USAGE, "internal error: the command stopped");
    }
}

bool AsksForHelp(const std::vector<std::string>& args) {
    return args.size() == 1 && (args[0] == "--help" || args[0] == "-h");
}

// Help counts only when it is the sole argument, and then goes to stdout with EXIT_DONE. Unusable
// arguments send the help to stderr with EXIT_USAGE. Otherwise COMMAND_RUNS tells the caller to go
// on.
int HelpOrUsage(const std::vector<std::string>& args, const char* help, bool usable) {
    if (AsksForHelp(args)) {
        std::cout << help;
        return EXIT_DONE;
    }
    if (!usable) {
        std::cerr << help;
        return EXIT_USAGE;
    }
    return COMMAND_RUNS;
}

namespace {

/// ReadWholeFile of a file opened already (fd, left open).
bool ReadOpenedFile(int fd, const std::string& path, size_t limit, std::string& bytes, std::string& error,
                    const std::string& why) {
    struct stat st;
    if (fstat(fd, &st) != 0) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        error = "cannot read " + path + ": " + std::strerror(EISDIR);
        return false;
    }
    // Only a regular file reports the size it actually holds. For other kinds the message says
    // only that more than the limit came. A non-empty why replaces the default explanation.
    auto tooLarge = [&](uint64_t size) {
        if (!S_ISREG(st.st_mode)) error = path + " gives more than " + Count(limit) + " bytes";
        else error = path + " holds " + Count(size) + " bytes: " + (why.empty() ? "more than a file of its kind can need (" + Count(limit) + ")" : why);
        return false;
    };
    // Refused before a byte is read: a file far too large would take all memory.
    if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > limit) return tooLarge(static_cast<uint64_t>(st.st_size));
    // Reading on from here waits for data: a FIFO or a terminal gives what its writer sends.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    bytes.clear();
    char chunk[65536];
    for (;;) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        // A read interrupted by a signal is retried rather than failing.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = "cannot read " + path + ": " + std::strerror(errno);
            return false;
        }
        if (n == 0) break;
        bytes.append(chunk, static_cast<size_t>(n));
        // A device or a pipe may never end, a file may grow, and a /proc file claims no size:
        // past the limit nothing more can be of use.
        if (bytes.size() > limit) return tooLarge(bytes.size());
    }
    return true;
}

}  // namespace

// The descriptor is closed whether or not the read succeeds.
bool ReadWholeFile(const std::string& path, size_t limit, std::string& bytes, std::string& error,
                   const std::string& why) {
    // Non-blocking open: a FIFO without a writer must not hold the tool up.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool read = ReadOpenedFile(fd, path, limit, bytes, error, why);
    close(fd);
    return read;
}

std::string ShellLimitReason() {
    return "the shell cannot load more than " + Count(SHELL_READ_LIMIT) + " bytes from one file";
}

// An empty result means the size is acceptable. Zero bytes and anything over SHELL_READ_LIMIT each
// get their own message.
std::string ShellSizeRefusal(const std::string& in, size_t size) {
    if (size == 0) return in + " is empty: the shell cannot load an empty resource";
    if (size > SHELL_READ_LIMIT) return in + " holds " + Count(size) + " bytes: " + ShellLimitReason();
    return "";
}

// Only a regular file sets opened. Anything else comes back with a short reason and no bytes.
ShellFile ReadLikeTheShell(const std::string& path) {
    ShellFile file;
    // As the shell opens a resource: without blocking (a FIFO), and only a plain file.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        file.reason = errno == ENOENT ? "missing" : std::strerror(errno);
        return file;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        file.reason = std::strerror(errno);
        close(fd);
        return file;
    }
    if (!S_ISREG(st.st_mode)) {
        file.reason = S_ISDIR(st.st_mode)                          ? "a directory"
                      : S_ISFIFO(st.st_mode)                       ? "a FIFO"
                      : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                                                                   : "not a plain file";
        close(fd);
        return file;
    }
    file.opened = true;
    // The shell takes the size the system reports (0 for many /proc files, whatever they hold)
    // and never reads past it; beyond 65,535 bytes it stops whatever the bytes are.
    file.size = static_cast<uint64_t>(st.st_size);
    // At most SHELL_READ_LIMIT+1 bytes are read, so a caller can tell an oversized file from one
    // exactly at the limit. A reported size of 0 reads nothing.
    const size_t want = static_cast<size_t>(std::min<uint64_t>(file.size, SHELL_READ_LIMIT + 1));
    file.bytes.resize(want);
    size_t done = 0;
    while (done < want) {
        ssize_t n = read(fd, file.bytes.data() + done, want - done);
        if (n < 0 && errno == EINTR) continue;
        // End of file or an error stops the reading, and the bytes read so far are kept without
        // any reason.
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    file.bytes.resize(done);
    close(fd);
    return file;
}

std::string ShellRefusal(const std::string& path, const ShellFile& file) {
    // With no '/' in the path, npos+1 wraps to 0 and the whole path is used.
    std::string base = path.substr(path.find_last_of('/') + 1);
    return file.reason + ": the shell stops with \"SHELL ERROR : Can't load file " + base + ".\"";
}

ShellLoad LoadLikeTheShell(const std::string& name, const std::string& bytes) {
    HeadlessReset(FAR_HEAP_DEFAULT);
    std::string base = name.substr(name.find_last_of('/') + 1);
    // A name ending in '/' has an empty last part, so the fixed name "FILE" stands in for it.
    if (base.empty()) base = "FILE";
    HeadlessClearFiles();
    HeadlessPutFile(base, bytes);
    ShellLoad load;
    try {
        uint8_t* slot = nullptr;
        uint32_t size = BLoad(base.c_str(), &slot);
        // A load counts as done only with a non-zero size and a slot. A HeadlessExit instead
        // leaves loaded false and keeps what the machine printed, minus trailing line ends.
        if (size != 0 && slot != nullptr) {
            load.loaded = true;
            load.bytes.assign(reinterpret_cast<const char*>(slot), size);
        }
    } catch (const HeadlessExit&) {
        load.message = HeadlessStdout();
        while (!load.message.empty() && (load.message.back() == '\n' || load.message.back() == '\r'))
            load.message.pop_back();
    }
    HeadlessReset(FAR_HEAP_DEFAULT);
    HeadlessClearFiles();
    return load;
}

FileContainer ContainerOfBytes(const std::string& bytes) {
    const auto* start = reinterpret_cast<const uint8_t*>(bytes.data());
    FileContainer container{ContainerOf(start, bytes.size()), {}};
    // A raw container has no header, so the header is parsed only for other kinds, starting after
    // the magic bytes.
    if (container.kind != CONTAINER_RAW)
        container.header = ParseHeader(container.kind, start + CONTAINER_MAGIC_SIZE, bytes.size() - CONTAINER_MAGIC_SIZE);
    return container;
}

std::string Count(uint64_t n) {
    const std::string digits = std::to_string(n);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before every digit that has a multiple of three digits after it, so 1234567
        // becomes 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || c == '<') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}
