// shltool unpack IN OUT: writes the bytes that the shell's loader makes of a resource file.
#include <iostream>

#include "shltool.h"

namespace {

const char* const HELP =
    "usage: shltool unpack IN OUT\n"
    "Loads IN exactly as the shell does (raw, or a \"CMP1\" container expanded) and writes\n"
    "the loaded bytes to OUT. A file that the shell cannot load is reported with the\n"
    "shell's own message, and nothing is written.\n";

}  // namespace

int CommandUnpack(const std::vector<std::string>& args) {
    if (int code = HelpOrUsage(args, HELP, args.size() == 2); code != COMMAND_RUNS) return code;
    const std::string& in = args[0];
    ShellFile file = ReadLikeTheShell(in);
    if (!file.opened) return Fail(EXIT_BAD_INPUT, in + ": " + ShellRefusal(in, file));
    ShellLoad load = LoadLikeTheShell(in, file.bytes);
    std::string error;
    if (!load.message.empty())
        return Fail(EXIT_BAD_INPUT, in + ": the shell stops loading it with \"" + load.message + "\"");
    if (!load.loaded)
        return Fail(EXIT_BAD_INPUT, in + ": the shell cannot load it (it expands to 0 bytes, or to more far memory "
                                         "than there is)");
    if (!WriteWholeFile(args[1], load.bytes, error)) return Fail(EXIT_USAGE, error);
    return EXIT_DONE;
}
