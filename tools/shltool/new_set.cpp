// shltool new DIR --game NAME: a complete resource set to start from, which the shell runs at
// once and shltool check passes.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "check.h"
#include "machine/console.h"
#include "machine/cp437.h"
#include "machine/dos_launch.h"
#include "screen_art.h"
#include "shell/launch_messages.h"
#include "shell/shell_data.h"
#include "shltool.h"

namespace {

const char* const HELP =
    "usage: shltool new DIR --game NAME\n"
    "Makes a complete resource set in DIR (made if missing; refused if not empty) for the game\n"
    "whose program is NAME.EXE: a background and an end screen made from a built-in design,\n"
    "a menu with the five choices, short placeholder documents with page ends, NAME.SHL,\n"
    "stand-ins for the game's program and the end-screen viewer, and NEXT.TXT, which says\n"
    "what to edit next. The shell runs the set at once, and 'shltool check DIR' passes it.\n"
    "NAME is the program's name without .EXE: 1 to 8 letters, digits or characters that DOS\n"
    "file names may hold, neither a DOS device's (CON, NUL, LPT1, CLOCK$ and the like) nor\n"
    "LOADSCN, the end-screen viewer's, in any letter case.\n"
    "Exit status: 0 done; 1 NAME unusable; 2 usage error, DIR not empty, or a file that could\n"
    "not be written.\n";

// The design's colours.
constexpr uint8_t TITLE_BAR = 0x30, SKY = 0x19, FRAME = 0x7F, WINDOW = 0x70, SHADOW = 0x08, FOOTER_BAR = 0x4F,
                  PANEL = 0x1F;
// The document window, as the shell's presenter uses it, and its frame one cell around it.
constexpr int WINDOW_LEFT = 5, WINDOW_TOP = 3, WINDOW_RIGHT = 75, WINDOW_BOTTOM = 22;
// Unicode code points for the shade and the double-line box pieces; Source writes them into the
// screen source as UTF-8.
constexpr uint32_t SHADE = 0x2591, DOUBLE_HORIZONTAL = 0x2550, DOUBLE_VERTICAL = 0x2551, TOP_LEFT = 0x2554,
                   TOP_RIGHT = 0x2557, BOTTOM_LEFT = 0x255A, BOTTOM_RIGHT = 0x255D;

/// A screen drawn cell by cell, then written out as readable screen source.
struct Design {
    // Holds code points, not bytes, indexed [row][column] from 0; Put translates the 1-based
    // positions used everywhere else.
    uint32_t glyph[SCREEN_ROWS][SCREEN_COLS];
    uint8_t attribute[SCREEN_ROWS][SCREEN_COLS];

    // Callers must keep x within 1..SCREEN_COLS and y within 1..SCREEN_ROWS.
    void Put(int x, int y, uint32_t g, uint8_t a) {  // 1-based
        glyph[y - 1][x - 1] = g;
        attribute[y - 1][x - 1] = a;
    }
    // Both corners are inclusive; when x0 > x1 or y0 > y1, nothing is drawn.
    void Fill(int x0, int y0, int x1, int y1, uint32_t g, uint8_t a) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) Put(x, y, g, a);
    }
    // Each byte of text is its own glyph. The cast to uint8_t comes before widening, so a byte
    // above 127 becomes 128..255 and not a sign-extended code point.
    void Text(int x, int y, const std::string& text, uint8_t a) {
        for (size_t i = 0; i < text.size(); ++i) Put(x + static_cast<int>(i), y, static_cast<uint8_t>(text[i]), a);
    }
    // The edges stop one cell short of each corner, so the corners never overlap them and the
    // order of the calls does not matter.
    void Frame(int x0, int y0, int x1, int y1, uint8_t a) {
        Fill(x0 + 1, y0, x1 - 1, y0, DOUBLE_HORIZONTAL, a);
        Fill(x0 + 1, y1, x1 - 1, y1, DOUBLE_HORIZONTAL, a);
        Fill(x0, y0 + 1, x0, y1 - 1, DOUBLE_VERTICAL, a);
        Fill(x1, y0 + 1, x1, y1 - 1, DOUBLE_VERTICAL, a);
        Put(x0, y0, TOP_LEFT, a);
        Put(x1, y0, TOP_RIGHT, a);
        Put(x0, y1, BOTTOM_LEFT, a);
        Put(x1, y1, BOTTOM_RIGHT, a);
    }
    // Only attributes change, so the sky's shade glyphs stay and show in the SHADOW colour.
    void Shadow(int x0, int y0, int x1, int y1) {  // keeps the glyphs, darkens them
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) attribute[y - 1][x - 1] = SHADOW;
    }

    /// The design as the readable source that shltool screen reads.
    std::string Source() const {
        // Three sections: each row of glyphs as UTF-8 under [screen], one key letter per cell
        // under [colours], and under [keys] the attribute each letter stands for.
        std::string screen = "[screen]\n", colours = "[colours]\n", keys = "[keys]\n";
        // keyOf[k] pairs with attributes[k]: 't' is TITLE_BAR, 's' SKY, and so on to 'p' PANEL.
        const std::string keyOf = "tsfwdrp";
        const uint8_t attributes[] = {TITLE_BAR, SKY, FRAME, WINDOW, SHADOW, FOOTER_BAR, PANEL};
        for (int y = 0; y < SCREEN_ROWS; ++y) {
            for (int x = 0; x < SCREEN_COLS; ++x) {
                AppendUtf8(screen, glyph[y][x]);
                // A cell whose attribute is not in the list gets no letter; every attribute the
                // designs here use is in it, and the values are distinct, so each cell gets
                // exactly one.
                for (size_t k = 0; k < sizeof attributes; ++k)
                    if (attributes[k] == attribute[y][x]) colours += keyOf[k];
            }
            screen += "\n";
            colours += "\n";
        }
        for (size_t k = 0; k < sizeof attributes; ++k) {
            char line[16];
            // Writes, for example, "s 19" for the sky.
            std::snprintf(line, sizeof line, "%c %02X\n", keyOf[k], attributes[k]);
            keys += line;
        }
        return screen + colours + keys;
    }
};

/// The sky, the title bar with the game's name and the footer bar.
Design Backdrop(const std::string& game) {
    // d starts uninitialised; this first Fill covers every cell, and all later drawing only paints
    // over it.
    Design d;
    d.Fill(1, 1, SCREEN_COLS, SCREEN_ROWS, SHADE, SKY);
    d.Fill(1, 1, SCREEN_COLS, 1, ' ', TITLE_BAR);
    d.Text(3, 1, game, TITLE_BAR);
    d.Fill(1, SCREEN_ROWS, SCREEN_COLS, SCREEN_ROWS, ' ', FOOTER_BAR);
    return d;
}

/// The background: the document window, framed, with a shadow.
Design Background(const std::string& game) {
    Design d = Backdrop(game);
    // The frame is one cell outside the window, at columns 4 to 76 and rows 2 to 23.
    d.Fill(WINDOW_LEFT, WINDOW_TOP, WINDOW_RIGHT, WINDOW_BOTTOM, ' ', WINDOW);
    d.Frame(WINDOW_LEFT - 1, WINDOW_TOP - 1, WINDOW_RIGHT + 1, WINDOW_BOTTOM + 1, FRAME);
    // The shadow is two columns wide to the right (columns 77 and 78, rows 3 to 24), then one row
    // along the bottom (row 24, columns 6 to 78).
    d.Shadow(WINDOW_RIGHT + 2, WINDOW_TOP, WINDOW_RIGHT + 3, WINDOW_BOTTOM + 2);
    d.Shadow(WINDOW_LEFT + 1, WINDOW_BOTTOM + 2, WINDOW_RIGHT + 3, WINDOW_BOTTOM + 2);
    return d;
}

/// The end screen: a panel that thanks the player.
Design EndScreen(const std::string& game) {
    Design d = Backdrop(game);
    const std::string thanks = "Thank you for playing " + game + ".";
    // Centres the panel: for the game DEMO, thanks is 27 characters, width is 35 and left is (80 -
    // 35) / 2 + 1 = 23. The panel spans columns 23 to 57, and the text, at 27, ends at 53.
    const int width = static_cast<int>(thanks.size()) + 8, left = (SCREEN_COLS - width) / 2 + 1;
    d.Fill(left, 10, left + width - 1, 14, ' ', PANEL);
    d.Frame(left, 10, left + width - 1, 14, PANEL);
    d.Text(left + 4, 12, thanks, PANEL);
    // The end screen paints the footer row over with the sky, so it has no footer bar.
    d.Fill(1, SCREEN_ROWS, SCREEN_COLS, SCREEN_ROWS, SHADE, SKY);
    return d;
}

/// A screen file made from a design the way shltool screen makes one from its source.
std::string ScreenFile(const Design& design) {
    // Takes the same path as shltool screen, from readable source to screen file bytes. Any
    // failure returns an empty string, which CommandNew reports as a faulty design.
    const ArtRead read = ReadScreenSource(design.Source());
    ScreenImage screen;
    std::vector<std::string> notes;
    std::string error;
    if (!read.ok || !FitToScreen(read.picture, true, screen, notes, error)) return {};
    return ScreenFileBytes(screen);
}

/// Lines with CR LF after each, as the shell's documents have them.
std::string Document(const std::vector<std::string>& lines) {
    // Every line gets CR LF, the last one included, so each document ends with a line end after
    // its final ^EP.
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

// The menu's one page, which the shell shows in MODE_MENU: a centred title, then the five numbered
// choices and Esc.
std::string Menu(const std::string& game) {
    return Document({
        "^CE^FGF^BG1 " + game + " ",
        "^BG7^FG0",
        "",
        "^TBB^FG41 ^FG0  Quick start",
        "^TBB^FG42 ^FG0  Instructions",
        "^TBB^FG43 ^FG0  Products",
        "^TBB^FG44 ^FG0  Print manual or order form",
        "^TBB^FG45 ^FG0  Play " + game,
        "",
        "^TB9^FG4ESC ^FG0  Leave",
        "^EP",
    });
}

std::string Quick(const std::string& game) {
    return Document({
        "^CE^FGF^BG1 QUICK START ",
        "^BG7^FG0",
        "",
        "^TB2Say here, in a few lines, how to start " + game + " and what to do",
        "^TB2first: the keys, the goal, one hint.",
        "",
        "^TB2^FG4To start ^FG0  choose 5 on the menu",
        "^TB2^FG4To leave ^FG0  Esc",
        "^EP",
    });
}

// Two pages, each closed by its own ^EP line.
std::string Instructions(const std::string& game) {
    return Document({
        "^CE^FGF^BG1 INSTRUCTIONS ",
        "^BG7^FG0",
        "",
        "^TB2The instructions for " + game + " go here, page by page. A page holds",
        "^TB2the twenty rows from row 3 to row 22 of the window; a line too",
        "^TB2long for the window goes on in the next row.",
        "",
        "^TB2Codes change the look of the text. A caret and two letters make",
        "^TB2a code, and most take a hexadecimal digit: FG sets the colour of",
        "^TB2the text, BG its background, TB moves it right, CE centres a line.",
        "^TB2A line that holds the page-end code alone ends a page.",
        "",
        "^TB2^FG4PgDn ^FG0 turns to the next page.",
        "^EP",
        "^CE^FGF^BG1 INSTRUCTIONS ",
        "^BG7^FG0",
        "",
        "^TB2The last page ends with a page end too, and the file with a line",
        "^TB2end after it.",
        "",
        "^TB2^FG4PgUp ^FG0 turns back, ^FG4Esc ^FG0 returns to the menu.",
        "^EP",
    });
}

std::string Products(const std::string& game) {
    return Document({
        "^CE^FGF^BG1 PRODUCTS ",
        "^BG7^FG0",
        "",
        "^TB2Tell the players here where to find the full version of " + game,
        "^TB2and what else there is.",
        "^EP",
    });
}

// Plain text apart from the closing ^EP.
std::string OrderForm(const std::string& game) {
    return Document({
        "ORDER FORM: " + game,
        "",
        "Name:    ______________________________________________",
        "Address: ______________________________________________",
        "         ______________________________________________",
        "",
        "Copies:  ____  at ______ each",
        "^EP",
    });
}

// A shell script, not a DOS program. The printf resets the colours, clears the screen and homes
// the cursor with ANSI escapes, and $* echoes the arguments it was given.
std::string GameStandIn(const std::string& game) {
    return "#!/bin/sh\n"
           "# A stand-in for the game, written by shltool new. The shell runs " + game + ".EXE with the\n"
           "# player's arguments, then its launch token and /NODR. Put the game's program in its place;\n"
           "# a DOS program runs in DOSBox.\n"
           "printf '\\033[0m\\033[2J\\033[H'\n"
           "echo \"" + game + ".EXE stands in for the game: put the game's program here.\"\n"
           "echo \"The shell started it with: $*\"\n";
}

// The shell passes the text file as $1 and the screen as $2. The screen is rendered as ANSI only
// when shltool is on the PATH, and the text is printed with its CRs removed.
std::string ViewerStandIn() {
    return std::string("#!/bin/sh\n"
                       "# A stand-in for the end-screen viewer, written by shltool new. When the player leaves the\n"
                       "# menu with Esc, the shell runs ") + VIEWER_PROGRAM + " " + VIEWER_TEXT + " " + VIEWER_SCREEN +
           ". Put a viewer in its\n"
           "# place, which shows the screen with the line of the text file under it.\n"
           "printf '\\033[0m\\033[2J\\033[H'\n"
           "command -v shltool >/dev/null 2>&1 && shltool render \"$2\" --ansi\n"
           "[ -f \"$1\" ] && tr -d '\\r' < \"$1\"\n";
}

// After NAME.EXE, the padding lines the descriptions up with the other entries: "DEMO.EXE" gets 6
// spaces and ends at the same column as "BKGND.SHL" with its 5.
std::string NextSteps(const std::string& dir, const std::string& game) {
    return "The resource set of " + game + ", made by shltool new.\n"
           "\n"
           "Look at it while you work on it; each file you save is shown at once:\n"
           "    shltool preview " + dir + "\n"
           "\n"
           "What to edit next:\n"
           "  BKGND.SHL     the background behind every screen. Draw your own in an ANSI-art\n"
           "                editor (80x25, code page 437), then:\n"
           "                    shltool screen BKGND.ANS BKGND.SHL\n"
           "                To start from this one: shltool screen BKGND.SHL BKGND.ANS\n"
           "                The shell writes its documents in the window of columns 5-75,\n"
           "                rows 3-22, and its footers on row 25.\n"
           "  MENU.SHL      the menu: its first page, with the five choices.\n"
           "  QUICK.SHL, INSTRUCT.SHL, PRODUCTS.SHL\n"
           "                the documents of choices 1 to 3, read page by page.\n"
           "  ORDER.SHL     the order form, printed with choice 4.\n"
           "                The documents are code page 437 text with CR LF line ends. To write\n"
           "                one in a UTF-8 editor:\n"
           "                    shltool unpack --utf8 QUICK.SHL quick.txt\n"
           "                    (edit quick.txt)\n"
           "                    shltool encode quick.txt QUICK.SHL\n"
           "                or 'shltool pack --utf8 quick.txt QUICK.SHL' to store it compressed.\n"
           "  NAME.SHL      the name of the game's program, without .EXE.\n"
           "  " + game + ".EXE" + std::string(game.size() < 10 ? 10 - game.size() : 1, ' ') +
           "a stand-in: put the game's program here.\n"
           "  " + VIEWER_PROGRAM + "   a stand-in for the end-screen viewer, which gets " + VIEWER_TEXT + " and\n"
           "                " + VIEWER_SCREEN + " (shltool screen makes end screens too).\n"
           "\n"
           "Before it ships:\n"
           "    shltool check " + dir + "\n";
}

/// True when the directory is there and holds nothing, or can be made.
bool MakeEmptyDirectory(const std::string& dir, std::string& error) {
    namespace fs = std::filesystem;
    // Errors come back through ec, so the filesystem calls never throw here.
    std::error_code ec;
    // symlink_status counts a link as existing even when it is dangling; is_directory then follows
    // it, and a dangling link is refused as not a directory.
    if (fs::exists(fs::symlink_status(dir, ec))) {
        if (!fs::is_directory(dir, ec)) {
            error = dir + " is not a directory";
            return false;
        }
        // An error while reading the directory is also refused, with the system's message.
        if (!fs::is_empty(dir, ec) || ec) {
            error = ec ? "cannot read " + dir + ": " + ec.message()
                       : dir + " is not empty: shltool new makes a set in a new or empty directory";
            return false;
        }
        return true;
    }
    // Makes any missing parent directories too; this runs only when nothing is at dir.
    if (!fs::create_directories(dir, ec)) {
        error = "cannot make " + dir + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace

int CommandNew(const std::vector<std::string>& args) {
    std::string dir, game;
    bool usable = true;
    // --game takes the next argument as NAME, and the first argument that does not start with '-'
    // is DIR. Anything else, such as a second DIR, an unknown flag or --game with nothing after
    // it, makes the arguments unusable.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--game" && i + 1 < args.size()) game = args[++i];
        else if (!args[i].empty() && args[i][0] != '-' && dir.empty()) dir = args[i];
        else usable = false;
    }
    usable = usable && !dir.empty() && !game.empty();
    if (int code = HelpOrUsage(args, HELP, usable); code != COMMAND_RUNS) return code;
    // Only the first of CheckName's problems is reported.
    if (const auto problems = CheckName(game); !problems.empty())
        return Fail(EXIT_BAD_INPUT, "--game " + game + ": " + problems.front().message);
    // Refused whatever the game's program turns out to be: once a DOS one takes the stand-in's
    // place, DOS would open the device instead.
    if (IsDosDeviceName(game)) return Fail(EXIT_BAD_INPUT, "--game " + game + ": " + DosDeviceProblem(game + ".EXE"));
    std::string error;
    // Checked only after NAME passes, so a bad NAME leaves no directory behind.
    if (!MakeEmptyDirectory(dir, error)) return Fail(EXIT_USAGE, error);

    // Both screens are built before anything is written, so a faulty design leaves the directory
    // empty.
    const std::string background = ScreenFile(Background(game)), endScreen = ScreenFile(EndScreen(game));
    if (background.empty() || endScreen.empty()) return Fail(EXIT_USAGE, "internal error: the built-in design is faulty");
    struct Made {
        std::string name, bytes;
        bool program;
    };
    const Made files[] = {
        {RESOURCE_NAMES[RES_BKGND], background, false},
        {RESOURCE_NAMES[RES_MENU], Menu(game), false},
        {RESOURCE_NAMES[RES_QUICK], Quick(game), false},
        {RESOURCE_NAMES[RES_INSTRUCT], Instructions(game), false},
        {RESOURCE_NAMES[RES_PRODUCTS], Products(game), false},
        {RESOURCE_NAMES[RES_ORDER], OrderForm(game), false},
        {RESOURCE_NAMES[RES_NAME], game, false},
        {game + ".EXE", GameStandIn(game), true},
        {VIEWER_PROGRAM, ViewerStandIn(), true},
        {VIEWER_TEXT, "Thank you for playing " + game + ".\r\n", false},
        {VIEWER_SCREEN, endScreen, false},
        {"NEXT.TXT", NextSteps(dir, game), false},
    };
    // Stops at the first file that cannot be written, leaving the files already written in place.
    for (const auto& file : files) {
        const std::string path = (std::filesystem::path(dir) / file.name).string();
        if (!WriteWholeFile(path, file.bytes, error)) return Fail(EXIT_USAGE, error);
        if (file.program && chmod(path.c_str(), 0755) != 0)
            return Fail(EXIT_USAGE, "cannot make " + path + " executable: " + std::strerror(errno));
    }
    std::cout << "The resource set of " << game << " is in " << dir << ". What to edit next is in "
              << (std::filesystem::path(dir) / "NEXT.TXT").string() << "; to look at it: shltool preview " << dir
              << "\n";
    return EXIT_DONE;
}
