// What the terminal can show and how its keys come, decided from the environment, terminfo and
// its answers; the start-up request and the sorting of its replies.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "machine/console.h"
#include "machine/terminal/capabilities.h"
#include "machine/terminal/key_modes.h"
#include "machine/terminal/startup_query.h"
#include "machine/terminal/terminfo.h"
#include "support.h"
#include "temp_dir.h"

namespace {

struct ColourCase {
    const char* what;
    const char* colorterm;
    const char* term;
    int terminfoColours;
    bool readsBackRgb;
    ColourMode colours;
    bool worthAsking;
};

TEST(TerminalColours, TheBestColoursTheTerminalReallyHas) {
    const ColourCase cases[] = {
        {"COLORTERM=truecolor", "truecolor", "xterm-256color", 256, false, COLOURS_24BIT, false},
        {"COLORTERM=24bit", "24bit", "xterm", 8, false, COLOURS_24BIT, false},
        {"announced in capitals", "TRUECOLOR", "st-256color", 256, false, COLOURS_24BIT, false},
        {"xterm reading the colour back", nullptr, "xterm", 8, true, COLOURS_24BIT, true},
        {"terminfo of a direct-colour type", nullptr, "xterm-direct", 1 << 24, false, COLOURS_24BIT, false},
        {"terminfo counts 256", nullptr, "xterm-256color", 256, false, COLOURS_256, true},
        {"tmux's own type", nullptr, "tmux-256color", 256, false, COLOURS_256, true},
        {"a 256color type without an entry", nullptr, "foo-256color", -1, false, COLOURS_256, true},
        {"88 colours", nullptr, "rxvt-88color", 88, false, COLOURS_16, true},
        {"xterm's 8", nullptr, "xterm", 8, false, COLOURS_16, true},
        {"screen", nullptr, "screen", 8, false, COLOURS_16, true},
        {"the Linux console", nullptr, "linux", 8, false, COLOURS_16, false},
        {"a dumb terminal", nullptr, "dumb", -1, false, COLOURS_16, false},
        {"TERM not set", nullptr, nullptr, -1, false, COLOURS_16, false},
        {"COLORTERM that names no depth", "gnome-terminal", "xterm", 8, false, COLOURS_16, true},
        {"COLORTERM empty", "", "xterm-256color", 256, false, COLOURS_256, true},
    };
    for (const ColourCase& c : cases) {
        const ColourFacts facts{c.colorterm, c.term, c.terminfoColours, c.readsBackRgb};
        EXPECT_EQ(ChooseColours(facts), c.colours) << c.what;
        EXPECT_EQ(WorthAskingForRgb(facts), c.worthAsking) << c.what;
    }
}

// Entries of ncurses 6.4 (ncurses-base and ncurses-term), as `infocmp -1 NAME` shows them.
struct EntryCase {
    const char* term;
    int colours;
    bool bce;
    const char* keypadOn;   ///< smkx
    const char* keypadOff;  ///< rmkx
    bool stKeys;            ///< the keypad is a cursor pad (ka1 = khome, ...)
    bool digitPadKeys = false;  ///< the entry is rxvt's or mlterm's, by its name
};
constexpr char XTERM_ON[] = "\x1b[?1h\x1b=";
constexpr char XTERM_OFF[] = "\x1b[?1l\x1b>";
const EntryCase ENTRIES[] = {
    {"xterm-256color", 256, true, XTERM_ON, XTERM_OFF, false},
    {"xterm", 8, true, XTERM_ON, XTERM_OFF, false},
    {"st-256color", 256, true, XTERM_ON, XTERM_OFF, true},
    {"st", 8, true, XTERM_ON, XTERM_OFF, true},
    {"vte-256color", 256, true, XTERM_ON, XTERM_OFF, false},
    {"konsole", 8, true, XTERM_ON, XTERM_OFF, false},
    {"linux", 8, true, "", "", false},  // no keypad modes: its keys need none
    {"rxvt", 8, true, "\x1b=", "\x1b>", false, true},  // its own name: rxvt-color
    {"rxvt-unicode", 88, true, "\x1b=", "\x1b>", false, true},
    {"rxvt-unicode-256color", 256, true, "\x1b=", "\x1b>", false, true},
    {"mlterm", 8, true, XTERM_ON, XTERM_OFF, false, true},
    {"mlterm-256color", 256, true, XTERM_ON, XTERM_OFF, false, true},
    {"screen.mlterm", 8, true, XTERM_ON, XTERM_OFF, false, false},  // screen in mlterm: screen's keys
    {"putty", 8, true, XTERM_ON, XTERM_OFF, false},
    {"screen", 8, false, XTERM_ON, XTERM_OFF, false},
    {"screen-256color", 256, false, XTERM_ON, XTERM_OFF, false},
    {"tmux-256color", 256, false, XTERM_ON, XTERM_OFF, false},
    {"kitty", 256, false, "\x1b[?1h", "\x1b[?1l", false},
    {"vt100", -1, false, XTERM_ON, XTERM_OFF, false},
};

TEST(Terminfo, TheEntryGivesColoursEraseAndKeypad) {
    for (const EntryCase& c : ENTRIES) {
        const TerminfoEntry entry = TerminfoRead(c.term);
        EXPECT_TRUE(entry.found) << c.term;
        EXPECT_EQ(entry.colours, c.colours) << c.term;
        EXPECT_EQ(entry.bce, c.bce) << c.term;
        EXPECT_EQ(entry.smkx, c.keypadOn) << c.term;
        EXPECT_EQ(entry.rmkx, c.keypadOff) << c.term;
    }
    for (const char* missing : {"no-such-terminal-type", "", static_cast<const char*>(nullptr)}) {
        const TerminfoEntry entry = TerminfoRead(missing);
        EXPECT_FALSE(entry.found) << (missing ? missing : "(unset)");
        EXPECT_EQ(entry.colours, -1);
        EXPECT_FALSE(entry.bce);
        EXPECT_EQ(entry.smkx, "");
    }
}

// True when the bytes hold an erase of characters (ECH, "CSI n X").
bool HasEraseOfCharacters(const std::string& out) {
    for (size_t at = out.find("\x1b["); at != std::string::npos; at = out.find("\x1b[", at + 1)) {
        size_t end = out.find_first_not_of("0123456789", at + 2);
        if (end != std::string::npos && out[end] == 'X') return true;
    }
    return false;
}

TEST(TerminalErase, TheRendererErasesOnlyWhereTheEntryPromisesIt) {
    // A screen of blank rows on blue with a word on each: the runs of blanks are erased
    // (ECH) where erasing paints the background, else written as spaces.
    PcScreen screen{};
    for (int i = 0; i < SCREEN_COLS * SCREEN_ROWS; ++i) {
        screen.cells[i * 2] = i % SCREEN_COLS == 40 ? 'w' : ' ';
        screen.cells[i * 2 + 1] = 0x1F;
    }
    screen.cursorShape = CURSOR_HIDDEN;
    for (const EntryCase& c : ENTRIES) {
        const FrameStyle style{COLOURS_16, true, TerminfoRead(c.term).bce};
        TerminalFrame shown{};
        std::string out;
        RenderFrame(shown, screen, style, SCREEN_ROWS, out);
        EXPECT_EQ(HasEraseOfCharacters(out), c.bce) << c.term;
    }
}

TEST(TerminalKeys, KeypadModesAndKeyFormsFromTheEntry) {
    const std::string altOn = "\x1b[?1036;1039s\x1b[?1036;1039h";
    const std::string altOff = "\x1b[?1036;1039r";
    for (const EntryCase& c : ENTRIES) {
        const KeyModes modes = ChooseKeyModes(TerminfoRead(c.term));
        EXPECT_EQ(modes.set, c.keypadOn + altOn) << c.term;
        EXPECT_EQ(modes.undo, altOff + c.keypadOff) << c.term;
        EXPECT_EQ(modes.stKeys, c.stKeys) << c.term;
        EXPECT_EQ(modes.digitPadKeys, c.digitPadKeys) << c.term;
    }
    // A type without an entry: the modes most terminals share.
    const KeyModes unknown = ChooseKeyModes(TerminfoRead("no-such-terminal-type"));
    EXPECT_EQ(unknown.set, XTERM_ON + altOn);
    EXPECT_EQ(unknown.undo, altOff + XTERM_OFF);
    EXPECT_FALSE(unknown.stKeys);
    EXPECT_FALSE(unknown.digitPadKeys);
}

TEST(TerminalKeys, EntriesOfOurOwn) {
    // Compiled with tic into a directory of the test's own, found through TERMINFO.
    TempDir dir;
    WriteFile("entries.src",
              "textshell-pad|padding and a cursor pad,\n"
              "\tsmkx=\\E[?1h$<5>\\E=, rmkx=\\E[?1l\\E>$<2/>,\n"
              "\tkhome=\\E[1~, kend=\\E[4~, kpp=\\E[5~, knp=\\E[6~,\n"
              "\tka1=\\E[1~, ka3=\\E[5~, kc1=\\E[4~, kc3=\\E[6~, kb2=\\EOu,\n"
              "textshell-half|keypad on without a way back and half a cursor pad,\n"
              "\tsmkx=\\E=, bce,\n"
              "\tkhome=\\E[1~, kend=\\E[4~, kpp=\\E[5~, knp=\\E[6~,\n"
              "\tka1=\\E[1~, ka3=\\E[5~, kc1=\\EOq, kc3=\\E[6~,\n");
    ASSERT_EQ(std::system(("tic -x -o " + dir.path() + " entries.src 2>tic.log").c_str()), 0) << ReadFile("tic.log");
    ASSERT_EQ(setenv("TERMINFO", dir.path().c_str(), 1), 0);
    const TerminfoEntry pad = TerminfoRead("textshell-pad");
    const TerminfoEntry half = TerminfoRead("textshell-half");
    unsetenv("TERMINFO");

    ASSERT_TRUE(pad.found);
    EXPECT_EQ(pad.smkx, "\x1b[?1h\x1b=") << "padding is left out";
    EXPECT_EQ(pad.rmkx, "\x1b[?1l\x1b>");
    EXPECT_FALSE(pad.bce);
    const KeyModes padModes = ChooseKeyModes(pad);
    EXPECT_EQ(padModes.set.rfind("\x1b[?1h\x1b=", 0), 0u);
    EXPECT_TRUE(padModes.stKeys);

    ASSERT_TRUE(half.found);
    EXPECT_TRUE(half.bce);
    const KeyModes halfModes = ChooseKeyModes(half);
    EXPECT_EQ(halfModes.set.find("\x1b="), std::string::npos) << "a mode with no way back is left alone";
    EXPECT_FALSE(halfModes.stKeys) << "one corner of the keypad is a digit";
}

TEST(TerminalCharacters, UnicodeWhereTheLocaleUsesUtf8) {
    struct Case {
        const char* lcAll;
        const char* lcCtype;
        const char* lang;
        bool utf8;
    } cases[] = {
        {nullptr, nullptr, "en_US.UTF-8", true},
        {nullptr, nullptr, "C.utf8", true},
        {"C.UTF-8", nullptr, nullptr, true},
        {nullptr, "de_DE.UTF-8@euro", "C", true},
        {nullptr, "UTF-8", nullptr, true},  // the codeset alone
        {"", "", "en_GB.UTF-8", true},      // empty values do not count
        {"C", nullptr, "en_US.UTF-8", false},  // LC_ALL decides
        {nullptr, "POSIX", "en_US.UTF-8", false},
        {nullptr, nullptr, "en_US.ISO-8859-1", false},
        {nullptr, nullptr, "de_DE@euro", false},
        {nullptr, nullptr, "en_US.UTF-16", false},
        {nullptr, nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LocaleTakesUtf8(c.lcAll, c.lcCtype, c.lang), c.utf8)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcCtype ? c.lcCtype : "-") << " " << (c.lang ? c.lang : "-");
    }
}

TEST(StartupRequest, AsksOnlyWhatIsNeeded) {
    EXPECT_EQ(StartupRequest({false, 0}), "");
    EXPECT_EQ(StartupRequest({false, 80}), "\x1b[8;25;80t");
    EXPECT_EQ(StartupRequest({false, 132}), "\x1b[8;25;132t");
    // A 24-bit colour set, read back, the colours reset, the terminal's name (XTGETTCAP TN),
    // then the device attributes, whose reply comes last.
    EXPECT_EQ(StartupRequest({true, 0}), "\x1b[48;2;1;2;3m\x1bP$qm\x1b\\\x1b[0m\x1bP+q544e\x1b\\\x1b[c");
    EXPECT_EQ(StartupRequest({true, 100}),
              "\x1b[8;25;100t\x1b[48;2;1;2;3m\x1bP$qm\x1b\\\x1b[0m\x1bP+q544e\x1b\\\x1b[c");
    EXPECT_EQ(WindowSizeRequest(80, 24), "\x1b[8;24;80t");
}

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST(StartupRequest, RepliesAreSortedFromKeys) {
    struct Case {
        const char* what;
        std::string bytes;
        bool answered;
        bool rgb;
        std::string input;
        std::string held;  ///< the start of a reply still to come
    } cases[] = {
        {"xterm: colour space left empty", "\x1bP1$r0;48:2::1:2:3m\x1b\\\x1b[?64;1;2;6;9;15;18;21;22c", true, true, "", ""},
        {"semicolons", "\x1bP1$r48;2;1;2;3m\x1b\\\x1b[?1;2c", true, true, "", ""},
        {"a colour space given", "\x1bP1$r0;48:2:0:1:2:3m\x1b\\\x1b[?62c", true, true, "", ""},
        {"the status the other way round", "\x1bP0$r48:2:1:2:3m\x1b\\\x1b[?62c", true, true, "", ""},
        {"a palette entry instead", "\x1bP1$r0;48;5;16m\x1b\\\x1b[?1;2c", true, false, "", ""},
        {"another colour", "\x1bP1$r0;48:2::3:2:1m\x1b\\\x1b[?1;2c", true, false, "", ""},
        {"the colour as text colour", "\x1bP1$r38;2;1;2;3m\x1b\\\x1b[?1;2c", true, false, "", ""},
        {"no report", "\x1bP0$r\x1b\\\x1b[?62;22c", true, false, "", ""},
        {"device attributes alone", "\x1b[?6c", true, false, "", ""},
        // The terminal's name: mlterm 3.9 reads the probe's colour back as the palette entry
        // nearest, but draws 24-bit colour; its replies as measured.
        {"mlterm", "\x1bP1$r0;48;5;16m\x1b\\\x1bP1+r544e=6D6C7465726D\x1b\\\x1b[?63;1;2;3;4;6;7;15;18;22;29c", true,
         true, "", ""},
        {"mlterm-256color", "\x1bP1+r544E=6d6c7465726d2d323536636f6c6f72\x1b\\\x1b[?63c", true, true, "", ""},
        {"another name", "\x1bP1+r544e=787465726D2D6B69747479\x1b\\\x1b[?62c", true, false, "", ""},  // xterm-kitty
        {"a name that only begins so", "\x1bP1+r544e=6D6C7465726D78\x1b\\\x1b[?62c", true, false, "", ""},  // mltermx
        {"another capability", "\x1bP1+r436f=6D6C7465726D\x1b\\\x1b[?62c", true, false, "", ""},
        {"no name", "\x1bP0+r\x1b\\\x1b[?62c", true, false, "", ""},
        {"the name refused", "\x1bP0+r544e=6D6C7465726D\x1b\\\x1b[?62c", true, false, "", ""},
        {"the name not in hex", "\x1bP1+r544e=mlterm\x1b\\\x1b[?62c", true, false, "", ""},
        {"half a hex digit", "\x1bP1+r544e=6D6C7465726\x1b\\\x1b[?62c", true, false, "", ""},
        {"no value", "\x1bP1+r544e\x1b\\\x1b[?62c", true, false, "", ""},
        {"keys around the replies", "ab\x1bP1$r48:2:1:2:3m\x1b\\" "1\x1b[?6c\x1b[A", true, true, "ab1\x1b[A", ""},
        {"a reply cut short", "x\x1bP1$r48;2;1;2", false, false, "x", "\x1bP1$r48;2;1;2"},
        {"attributes cut short", "\x1b[?64;1", false, false, "", "\x1b[?64;1"},
        {"cut right after its ESC", "\x1b", false, false, "", "\x1b"},
        // Keys while a reply is owed: the start of a key sequence proves to be none.
        {"an arrow key", "\x1b[B", false, false, "\x1b[B", ""},
        {"Alt with a key", "\x1bx\x1b" "5", false, false, "\x1bx\x1b" "5", ""},
        {"F1 in the SS3 form", "\x1bOP", false, false, "\x1bOP", ""},
        {"Esc, then the reply", "\x1b\x1b[?6c", true, false, "\x1b", ""},
        {"a key inside the attributes is no reply", "\x1b[?6x7", false, false, "x7", ""},
        {"a string cut short by a key sequence", "\x1bP1$r48\x1b[A", false, false, "\x1b[A", ""},
        {"nothing", "", false, false, "", ""},
    };
    for (const Case& c : cases) {
        StartupReplies r = ScanStartupReplies(Bytes(c.bytes));
        EXPECT_EQ(r.answered, c.answered) << c.what;
        EXPECT_EQ(r.owed, !c.answered) << c.what;
        EXPECT_EQ(r.readsBackRgb, c.rgb) << c.what;
        EXPECT_EQ(std::string(r.input.begin(), r.input.end()), c.input) << c.what;
        EXPECT_EQ(std::string(r.held.begin(), r.held.end()), c.held) << c.what;
    }
}

// A reply that comes in pieces, cut anywhere: no piece of it is ever input, whatever came
// before the cut; the keys around it are, once each, in order.
TEST(StartupRequest, AReplyCutAtEveryByteIsNeverInput) {
    const struct {
        std::string replies;
        bool rgb;
    } answers[] = {
        {"\x1bP1$r0;48:2::1:2:3m\x1b\\\x1b[?64;1;2;6;9;15;18;21;22c", true},
        {"\x1bP0$r\x1b\\\x1b[?65;1;9c", false},
        {"\x1b[?6c", false},
        {"\x1bP1$r0;48;5;16m\x1b\\\x1bP1+r544e=6D6C7465726D\x1b\\\x1b[?63;1;2c", true},
    };
    for (const auto& answer : answers) {
        const std::string bytes = "ab" + answer.replies + "z";
        for (size_t cut = 0; cut <= bytes.size(); ++cut) {
            SCOPED_TRACE(testing::PrintToString(bytes.substr(0, cut)) + " | " + testing::PrintToString(bytes.substr(cut)));
            StartupReplies r{};
            r.owed = true;
            for (size_t i = 0; i < cut; ++i) ScanStartupByte(r, static_cast<uint8_t>(bytes[i]));
            // Up to the cut, only the keys before the replies (and after them, at the very end).
            EXPECT_EQ(std::string(r.input.begin(), r.input.end()),
                      cut == bytes.size() ? "abz" : bytes.substr(0, std::min<size_t>(cut, 2)));
            EXPECT_EQ(r.answered, cut >= bytes.size() - 1);
            for (size_t i = cut; i < bytes.size(); ++i) ScanStartupByte(r, static_cast<uint8_t>(bytes[i]));
            EXPECT_EQ(std::string(r.input.begin(), r.input.end()), "abz");
            EXPECT_TRUE(r.answered);
            EXPECT_FALSE(r.owed);
            EXPECT_EQ(r.readsBackRgb, answer.rgb);
            EXPECT_TRUE(r.held.empty());
        }
    }
}

// When the time for a late reply is up, what is held of one is input after all, and every
// later byte is.
TEST(StartupRequest, WhenNoMoreIsAwaitedTheHeldStartIsInput) {
    StartupReplies r = ScanStartupReplies(Bytes("q\x1b"));
    StopAwaitingReplies(r);
    EXPECT_FALSE(r.owed);
    EXPECT_TRUE(r.held.empty());
    EXPECT_EQ(ScanStartupByte(r, '['), 0u);
    EXPECT_EQ(ScanStartupByte(r, '?'), 0u);
    EXPECT_EQ(std::string(r.input.begin(), r.input.end()), "q\x1b[?");
    // Held bytes that prove to be keys are counted as they go to input.
    r = ScanStartupReplies(Bytes("\x1b["));
    EXPECT_EQ(ScanStartupByte(r, 'A'), 2u);
    EXPECT_EQ(std::string(r.input.begin(), r.input.end()), "\x1b[A");
}

// The window asked to grow from 80x24 to 80x25: its size, and when it came, tell whether the
// terminal did it (the end undoes it) or the user did (the end leaves it).
TEST(StartupRequest, AResizeIsTheTerminalsAnswerOnlySoSoonAfterTheRequest) {
    const struct {
        const char* what;
        bool answered;
        int cols, rows;
        int64_t sinceMs;
        ResizeFollow follow;
    } cases[] = {
        {"still as before", false, 80, 24, 10, RESIZE_PENDING},
        {"as asked, soon", false, 80, 25, 10, RESIZE_ANSWERED},
        {"as asked, at the last moment", false, 80, 25, RESIZE_ANSWER_MS, RESIZE_ANSWERED},
        {"as asked, too late: the user's", false, 80, 25, RESIZE_ANSWER_MS + 1, RESIZE_FORGET},
        {"as before when the time is up", false, 80, 24, RESIZE_ANSWER_MS + 1, RESIZE_FORGET},
        {"another width", false, 90, 25, 10, RESIZE_FORGET},
        {"another height", false, 80, 30, 10, RESIZE_FORGET},
        {"answered, and still so long after", true, 80, 25, 100000, RESIZE_PENDING},
        {"answered, then the user's own size", true, 90, 30, 10, RESIZE_FORGET},
        {"answered, then back to 24 rows", true, 80, 24, 100000, RESIZE_FORGET},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FollowResize(80, c.answered, c.cols, c.rows, c.sinceMs), c.follow);
    }
}

}  // namespace
