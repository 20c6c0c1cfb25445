// shltool unpack IN OUT: writes the bytes that the shell's loader makes of a resource file.
#include <iostream>

#include "document_text.h"
#include "shltool.h"

namespace {

const char* const HELP =
    "usage: shltool unpack [--utf8] IN OUT\n"
    "Loads IN exactly as the shell does (raw, or a \"CMP1\" container expanded) and writes\n"
    "the loaded bytes to OUT. A file that the shell cannot load is reported with the\n"
    "shell's own message, and nothing is written.\n"
    "  --utf8  IN is a document: OUT gets its text in UTF-8, each character by the Unicode\n"
    "          form of its glyph, CR LF as LF ('shltool encode' or 'pack --utf8' convert\n"
    "          it back byte for byte; a line that ends in LF alone is noted, since it\n"
    "          comes back with CR LF)\n";

}  // namespace

int CommandUnpack(const std::vector<std::string>& given) {
    // The flag is taken out of a copy. HelpOrUsage still sees the original arguments, so "--help"
    // is recognised, while the count of 2 is checked after the flag is removed.
    std::vector<std::string> args = given;
    const bool utf8 = TakeFlag(args, "--utf8");
    if (int code = HelpOrUsage(given, HELP, args.size() == 2); code != COMMAND_RUNS) return code;
    const std::string& in = args[0];
    ShellFile file = ReadLikeTheShell(in);
    if (!file.opened) return Fail(EXIT_BAD_INPUT, in + ": " + ShellRefusal(in, file));
    ShellLoad load = LoadLikeTheShell(in, file.bytes);
    std::string error;
    // A message from a fatal path is reported before the loaded flag is looked at. Either failure
    // gives EXIT_BAD_INPUT and writes nothing.
    if (!load.message.empty())
        return Fail(EXIT_BAD_INPUT, in + ": the shell stops loading it with \"" + load.message + "\"");
    if (!load.loaded)
        return Fail(EXIT_BAD_INPUT, in + ": the shell cannot load it (it expands to 0 bytes, or to more far memory "
                                         "than there is)");
    // OUT gets the loaded bytes as they are, unless --utf8 converts them. Conversion notes go to
    // standard error as IN:LINE: message and do not stop the write.
    std::string bytes = load.bytes;
    if (utf8) {
        std::vector<TextPlace> notes;
        bytes = DocumentToUtf8(load.bytes, notes);
        for (const auto& note : notes)
            std::cerr << "shltool: note: " << in << ":" << note.line << ": " << note.message << "\n";
    }
    // A write failure counts as EXIT_USAGE, following the exit codes shared in shltool.h.
    if (!WriteWholeFile(args[1], bytes, error)) return Fail(EXIT_USAGE, error);
    return EXIT_DONE;
}
