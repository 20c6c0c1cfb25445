// shltool encode IN OUT: a document written in UTF-8 as the code page 437 bytes the shell reads.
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
    "written. 'shltool unpack --utf8' converts back.\n";

/// Problems listed before the rest are only counted.
constexpr size_t PROBLEMS_SHOWN = 20;

}  // namespace

bool ReadUtf8Document(const std::string& path, std::string& document) {
    std::string text, error;
    if (!ReadWholeFile(path, SHELL_READ_LIMIT * 4, text, error)) {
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
    Fail(EXIT_BAD_INPUT, path + ": not converted: " + std::to_string(problems.size()) +
                             (problems.size() == 1 ? " place" : " places") + " that code page 437 cannot hold");
    return false;
}

int CommandEncode(const std::vector<std::string>& args) {
    if (int code = HelpOrUsage(args, HELP, args.size() == 2); code != COMMAND_RUNS) return code;
    std::string document, error;
    if (!ReadUtf8Document(args[0], document)) return EXIT_BAD_INPUT;
    if (!WriteWholeFile(args[1], document, error)) return Fail(EXIT_USAGE, error);
    return EXIT_DONE;
}
