// shltool info FILE...: what each resource file is, and what keeps the shell from loading it.
#include <cstdio>
#include <iostream>

#include "machine/system.h"
#include "shltool.h"

namespace {

const char* const HELP =
    "usage: shltool info FILE...\n"
    "Shows for each file its container (raw, \"COMP\" or \"CMP1\"), the method, the sizes and\n"
    "the ratio of the file to the bytes it expands to, and lists every problem that keeps\n"
    "the shell from loading it. Exit status 1 when a file is unreadable or has a problem.\n";


// The file's size as a percentage of the expanded size, with one decimal: a file of 500 bytes
// expanding to 2,000 gives "25.0%". An expanded size of 0 gives "-" instead of dividing by zero.
std::string Ratio(uint64_t file, uint64_t expanded) {
    if (expanded == 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%", 100.0 * static_cast<double>(file) / static_cast<double>(expanded));
    return text;
}

// Describes one file; returns the problems found.
std::vector<std::string> Describe(const std::string& path, const std::string& bytes, uint64_t length) {
    // Prints one summary line for the file to stdout and returns its problems, which the caller
    // prints under that line.
    std::vector<std::string> problems;
    // Checked before the container is looked at, so this applies to raw, "COMP" and "CMP1" files
    // alike.
    if (length > SEGMENT_LIMIT)
        problems.push_back("over " + Count(SEGMENT_LIMIT) + " bytes: the shell cannot read it at once");
    const FileContainer container = ContainerOfBytes(bytes);
    if (container.kind == CONTAINER_RAW) {
        std::cout << path << ": raw, " << Count(length) << " bytes\n";
        // A raw file of 0 bytes is the only raw problem reported.
        if (length == 0) problems.push_back("empty: the shell stops with \"Can't get memory!\"");
        return problems;
    }
    // A "COMP" container always gets this one problem, and none of its other header fields are
    // checked.
    if (container.kind == CONTAINER_COMP) {
        uint32_t expanded = container.header.expandedSize;
        std::cout << path << ": \"COMP\" container, expanded " << Count(expanded) << " bytes, file " << Count(length)
                  << " bytes\n";
        problems.push_back("\"COMP\" containers are never loaded: the shell stops with "
                           "\"BLoad() - Unrecognized/Supported compression\"");
        return problems;
    }
    // Every container that is neither raw nor "COMP" is described as "CMP1" from here on.
    uint32_t method = container.header.method, expanded = container.header.expandedSize,
             packed = container.header.packedSize;
    std::cout << path << ": \"CMP1\" container, method " << method << (method == METHOD_LZH ? " (LZH)" : "")
              << ", expanded "
              << Count(expanded) << " bytes, packed " << Count(packed) << " bytes, file " << Count(length)
              << " bytes, ratio " << Ratio(length, expanded) << "\n";
    // A header shorter than CMP1_DATA_OFFSET is still described, with its missing fields as 0, and
    // may also trip the checks below.
    if (length < CMP1_DATA_OFFSET)
        problems.push_back("the " + std::to_string(CMP1_DATA_OFFSET) +
                           "-byte header is cut short; the missing fields read as 0");
    if (method != METHOD_LZH)
        problems.push_back("method " + std::to_string(method) + " is not decoded: only method " +
                           std::to_string(METHOD_LZH) + " is");
    if (expanded == 0) problems.push_back("expanded size 0: the shell cannot load it");
    if (expanded > SEGMENT_LIMIT)
        problems.push_back("expands to more than " + Count(SEGMENT_LIMIT) + " bytes: the shell refuses it");
    // The length test comes first because length - CMP1_DATA_OFFSET would wrap around for a file
    // shorter than the header, and that case is already reported above.
    if (length >= CMP1_DATA_OFFSET && packed > length - CMP1_DATA_OFFSET)
        problems.push_back("the stream is cut short: the header promises " + Count(packed) + " bytes, the file holds " +
                           Count(length - CMP1_DATA_OFFSET));
    return problems;
}

}  // namespace

// Every path is tried, even after a failure: a file that will not open is reported and skipped,
// and any problem found sets the status to EXIT_BAD_INPUT.
int CommandInfo(const std::vector<std::string>& args) {
    if (int code = HelpOrUsage(args, HELP, !args.empty()); code != COMMAND_RUNS) return code;
    int status = EXIT_DONE;
    for (const auto& path : args) {
        ShellFile file = ReadLikeTheShell(path);
        if (!file.opened) {
            // Takes its status from Fail and goes on to the next file, without describing this
            // one.
            status = Fail(EXIT_BAD_INPUT, path + ": " + ShellRefusal(path, file));
            continue;
        }
        for (const auto& problem : Describe(path, file.bytes, file.size)) {
            std::cout << "  problem: " << problem << "\n";
            status = EXIT_BAD_INPUT;
        }
    }
    return status;
}
