// shltool: packs, unpacks, describes, checks and renders resource files of the shell.
#include <iostream>
#include <string>
#include <vector>

#include "shltool.h"

namespace {

// One row of the command table: run gets the arguments that follow the command word.
struct Command {
    const char* name;   // the command word
    const char* usage;  // its arguments
    const char* what;   // one line on what it does
    int (*run)(const std::vector<std::string>& args);
};

// Help lists the commands in this order, and main matches the first argument against these names
// in the same order.
const Command COMMANDS[] = {
    {"new", "DIR --game NAME", "make a resource set to start from; the shell runs it at once", CommandNew},
    {"preview", "DIR [DOCUMENT]", "the menu or a document as the shell shows it, again on each save",
     CommandPreview},
    {"check", "DIR", "every problem of the resource set in DIR, by file, page and line", CommandCheck},
    {"render", "FILE ...", "a document page or a screen file as the shell shows it: PNG, ANSI, HTML", CommandRender},
    {"screen", "IN OUT", "a screen file from ANSI art (.ANS, .BIN, .XB) or .TXT, and back", CommandScreen},
    {"encode", "IN OUT", "a document written in UTF-8 as the code page 437 text the shell reads", CommandEncode},
    {"pack", "[--utf8] IN OUT", "store IN as a compressed \"CMP1\" file OUT", CommandPack},
    {"unpack", "[--utf8] IN OUT", "the bytes that the shell loads from IN (raw or \"CMP1\") to OUT", CommandUnpack},
    {"info", "FILE...", "each file's container, method, sizes and ratio", CommandInfo},
    {"web", "SET OUTDIR", "a folder for a web site: the set in a web page, ready to upload", CommandWeb},
    {"collection", "OUT SET...", "a web site of many sets: a catalogue, and a search of their documents",
     CommandCollection},
};

void PrintHelp(std::ostream& out) {
    out << "usage: shltool COMMAND ARGS...\n\nCommands:\n";
    for (const auto& c : COMMANDS) {
        std::string head = std::string(c.name) + " " + c.usage;
        // Pads each head to 24 columns, or gives one space when the head is longer: "new DIR
        // --game NAME" is 19 characters and gets 5 spaces.
        out << "  " << head << std::string(head.size() < 24 ? 24 - head.size() : 1, ' ') << c.what << "\n";
    }
    out << "\n'shltool COMMAND --help' tells more about a command.\n"
           "Exit status: 0 done; 1 bad input (a file missing, unreadable or not loadable by the\n"
           "shell, or a problem found); 2 usage error, or the command could not run (an output\n"
           "that could not be written, a directory that could not be read, the font missing).\n";
}

}  // namespace

// With no arguments, help goes to stderr with the usage status. A help word goes to stdout with
// EXIT_DONE. A command word runs through RunCommand with the remaining arguments. Anything else is
// reported, followed by help on stderr.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        PrintHelp(std::cerr);
        return EXIT_USAGE;
    }
    // These spellings count only as the first argument; later ones are passed on to the command.
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        PrintHelp(std::cout);
        return EXIT_DONE;
    }
    for (const auto& c : COMMANDS) {
        // The command word itself is dropped, so a command's args start with its own first
        // argument.
        if (args[0] == c.name) return RunCommand(c.run, std::vector<std::string>(args.begin() + 1, args.end()));
    }
    Fail(EXIT_USAGE, "unknown command '" + args[0] + "'");
    PrintHelp(std::cerr);
    return EXIT_USAGE;
}
