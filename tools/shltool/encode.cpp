// shltool encode IN OUT: a document written in UTF-8 as the code page 437 bytes the shell reads.
#include <algorithm>
#include <iostream>

#include "document_text.h"
#include "shltool.h"

namespace {

const char* const HELP =
    "usage: shltool encode IN OUT\n"
    "Converts the document IN, written in UTF-8, to the code page 437 text with CR LF line\n"
    "ends that the shell reads, and writes it raw to OUT ('shltool pack --utf8' stores it\n"
    "compressed instead). Box drawing, accented letters and the PC's symbols are written by\n"
    "their Unicode forms; markup codes pass unchanged; every line end (LF, CR LF or CR)\n"
    "becomes CR LF; a byte order mark at the start is dropped. A character that code page\n"
    "437 lacks, or a byte that is not UTF-8, is reported as IN:LINE:COLUMN, and nothing is\n"
    "written; nor is anything when IN is empty, or when the document would be larger than\n"
    "the 65,535 bytes the shell loads from one file. 'shltool unpack --utf8' converts back.\n";

/// Problems listed before the rest are only counted.
constexpr size_t PROBLEMS_SHOWN = 20;

/// The most UTF-8 a document the shell can load may take: each of its bytes is a character
/// of at most 3 bytes in UTF-8, and a byte order mark may come first.
constexpr size_t UTF8_DOCUMENT_LIMIT = SHELL_READ_LIMIT * 3 + 3;

}  // namespace

bool ReadUtf8Document(const std::string& path, std::string& document) {
    std::string text, error;
    if (!ReadWholeFile(path, UTF8_DOCUMENT_LIMIT, text, error,
                       "more than a document the shell can load needs (" + Count(UTF8_DOCUMENT_LIMIT) + ")")) {
        Fail(EXIT_BAD_INPUT, error);
        return false;
    }
    std::vector<TextPlace> problems;
    if (DocumentFromUtf8(text, document, problems)) return true;
    for (size_t i = 0; i < problems.size() && i < PROBLEMS_SHOWN; ++i)
        std::cerr << path << ":" << problems[i].line << ":" << problems[i].column << ": " << problems[i].message
                  << "\n";
    if (problems.size() > PROBLEMS_SHOWN)
        std::cerr << path << ": and " << problems.size() - PROBLEMS_SHOWN << " more\n";
    const auto notUtf8 = std::find_if(problems.begin(), problems.end(), [](const TextPlace& p) { return p.notUtf8; });
    if (notUtf8 != problems.end())
        Fail(EXIT_BAD_INPUT, path + ": not converted: it is not UTF-8, from line " + std::to_string(notUtf8->line) +
                                 ", column " + std::to_string(notUtf8->column) + " on: save it as UTF-8");
    else
        Fail(EXIT_BAD_INPUT, path + ": not converted: " + std::to_string(problems.size()) +
                                 (problems.size() == 1 ? " place" : " places") + " that code page 437 cannot hold");
    return false;
}

int CommandEncode(const std::vector<std::string>& args) {
    if (int code = HelpOrUsage(args, HELP, args.size() == 2); code != COMMAND_RUNS) return code;
    std::string document, error;
    if (!ReadUtf8Document(args[0], document)) return EXIT_BAD_INPUT;
    if (const std::string refusal = ShellSizeRefusal(args[0], document.size()); !refusal.empty())
        return Fail(EXIT_BAD_INPUT, refusal);
    if (!WriteWholeFile(args[1], document, error)) return Fail(EXIT_USAGE, error);
    return EXIT_DONE;
}
