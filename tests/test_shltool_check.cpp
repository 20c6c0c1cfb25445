// shltool check: each fault of a resource set named with its file, page and line, and a clean
// set passed as clean.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <optional>
#include <utility>

#include "resource/lzh_pack.h"
#include "shltool_run.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

/// Lines "text\r\n" for n = first .. last: "Line 1", "Line 2", ...
std::string Lines(int first, int last) {
    std::string lines;
    for (int n = first; n <= last; ++n) lines += "Line " + std::to_string(n) + "\r\n";
    return lines;
}

// Wraps the packer's CMP1 container in a string, so that a packed document can be written like a
// raw one.
std::string Packed(const std::string& bytes) {
    std::vector<uint8_t> container = LzhPackContainer(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return std::string(container.begin(), container.end());
}

/// A DOS program's first bytes: an "MZ" header pointing nowhere.
const std::string DOS_EXE = "MZ" + std::string(62, '\0') + "\xb8\x00\x4c\xcd\x21";
/// A Windows program's: the pointer at 0x3C leads to "PE\0\0".
const std::string WINDOWS_EXE = "MZ" + std::string(58, '\0') + std::string("\x40\0\0\0PE\0\0", 8);

/// A page of 21 lines: the 21st goes to row 23, one below the window.
const std::string TOO_LONG = Lines(1, 21) + "^EP\r\n";

/// A clean resource set in the directory "set". ORDER.SHL is only printed, so its page may be
/// longer than the window.
void WriteCleanSet() {
    // The set has 7 resource files, from BKGND.SHL to NAME.SHL, and 2 programs: the one named in
    // NAME.SHL plus .EXE, and LOADSCN.EXE. These are the counts in check's clean message.
    fs::create_directory("set");
    WriteFile("set/BKGND.SHL", MakeBackground());
    WriteFile("set/MENU.SHL", "^CE^FGF^BG1 MENU \r\n^BG7^FG0\r\n1. Quick start\r\n2. Instructions\r\n^EP\r\n");
    WriteFile("set/QUICK.SHL", "Quick start^EP\r\n");
    WriteFile("set/INSTRUCT.SHL", "Page one\r\n^EP\r\nPage two\r\n^EP\r\n");
    WriteFile("set/PRODUCTS.SHL", "Products\r\n^EP\r\n");
    WriteFile("set/ORDER.SHL", Lines(1, 30) + "^EP\r\n");
    WriteFile("set/NAME.SHL", "GAME");
    WriteFile("set/GAME.EXE", "#!/bin/sh\n");
    // GAME.EXE is a shell script, so it runs only with execute permission. The fault case for a
    // script without it shows that check reports that.
    fs::permissions("set/GAME.EXE", fs::perms(0755));
    WriteFile("set/LOADSCN.EXE", DOS_EXE);  // a DOS program needs no execute permission
}

/// Files of the clean set to replace (a value) or remove (no value); a name ending in "/" is
/// made a directory.
using Changes = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Changes are applied in order, so a removal followed by "NAME/" first deletes the file and then
// makes a directory in its place. The bytes of a directory entry are ignored.
void Apply(const Changes& changes) {
    for (const auto& [name, bytes] : changes) {
        if (name.back() == '/')
            fs::create_directory("set/" + name);
        else if (bytes)
            WriteFile("set/" + name, *bytes);
        else
            fs::remove("set/" + name);
    }
}

struct Fault {
    const char* what;
    Changes changes;                 // the clean set with these changes
    std::vector<std::string> lines;  // every problem check must print, in order
};
// Google Test calls this to print a failing parameter, so a failure shows the description instead
// of a dump of the Changes bytes.
void PrintTo(const Fault& f, std::ostream* os) { *os << f.what; }

class CheckFaults : public ::testing::TestWithParam<Fault> {
protected:
    TempDir dir;
};

// Each fault is applied to a clean set, so exactly one file carries problems. The summary line
// then always reads "in 1 file".
TEST_P(CheckFaults, NamesTheFault) {
    WriteCleanSet();
    Apply(GetParam().changes);
    ToolRun run = Shltool("check set");
    std::string expected;
    for (const auto& line : GetParam().lines) expected += line + "\n";
    const size_t n = GetParam().lines.size();
    // For example, two lines give "set: 2 problems in 1 file", while one line takes the singular
    // "problem".
    expected += "set: " + std::to_string(n) + (n == 1 ? " problem" : " problems") + " in 1 file\n";
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.status, 1);
    // Problems go to standard output, and status 1 marks that problems were found. Standard error
    // stays empty because the check itself ran without trouble.
    EXPECT_EQ(run.err, "");
}

const std::string TOO_LONG_LINE_21 =
    "page 1:line 21: text runs below the window's last row (22), down to row 23: shorten the page or end it sooner "
    "with ^EP";

INSTANTIATE_TEST_SUITE_P(
    Shltool, CheckFaults,
    ::testing::Values(
        Fault{"missing file", {{"MENU.SHL", std::nullopt}}, {"set/MENU.SHL: missing"}},
        Fault{"two names differing in case",
              {{"MENU.SHL", std::nullopt}, {"menu.shl", "Menu^EP\r\n"}, {"Menu.shl", "Menu^EP\r\n"}},
              {"set/MENU.SHL: 2 files match this name without regard to case (Menu.shl, menu.shl): the shell takes "
               "none of them; keep one"}},
        Fault{"a directory under a resource name",
              {{"QUICK.SHL", std::nullopt}, {"QUICK.SHL/", std::nullopt}},
              {"set/QUICK.SHL: a directory: the shell stops with \"SHELL ERROR : Can't load file QUICK.SHL.\""}},
        Fault{"COMP container",
              {{"PRODUCTS.SHL", std::string("COMP\x05\0\0\0abc", 11)}},
              {"set/PRODUCTS.SHL: cannot be loaded: the shell stops with \"BLoad() - Unrecognized/Supported "
               "compression\""}},
        Fault{"CMP1 container of 0 bytes",
              {{"ORDER.SHL", std::string("CMP1\x02\0\0\0\0\0\0\0\0\0", 14)}},
              {"set/ORDER.SHL: cannot be loaded: its container expands to 0 bytes, so the shell stops with \"SHELL "
               "ERROR : Can't load file ORDER.SHL.\""}},
        Fault{"empty document", {{"QUICK.SHL", ""}}, {"set/QUICK.SHL: empty: the shell stops with \"Can't get memory!\""}},
        Fault{"game's program missing",
              {{"GAME.EXE", std::nullopt}},
              {"set/GAME.EXE: missing: the shell stops with \"SHELL ERROR : Couldn't find executable GAME.EXE\""}},
        Fault{"end-screen viewer missing",
              {{"LOADSCN.EXE", std::nullopt}},
              {"set/LOADSCN.EXE: missing: the shell stops with \"SHELL ERROR : Couldn't find executable "
               "LOADSCN.EXE.\""}},
        Fault{"end-screen viewer for Windows",
              {{"LOADSCN.EXE", WINDOWS_EXE}},
              {"set/LOADSCN.EXE: a Windows program: the shell stops with \"SHELL ERROR : LOADSCN.EXE is a Windows "
               "program.\""}},
        Fault{"game's program a directory",
              {{"GAME.EXE", std::nullopt}, {"GAME.EXE/", std::nullopt}},
              {"set/GAME.EXE: not a plain file it can read: the shell stops with \"SHELL ERROR : Couldn't find "
               "executable GAME.EXE\""}},
        Fault{"end-screen viewer neither DOS nor executable",
              {{"LOADSCN.EXE", std::string(65281, '\x90')}},
              {"set/LOADSCN.EXE: neither a DOS program nor executable: the shell stops with \"SHELL ERROR : "
               "Couldn't find executable LOADSCN.EXE.\""}},
        Fault{"end-screen viewer a script without execute permission",
              {{"LOADSCN.EXE", "#!/bin/sh\n"}},
              {"set/LOADSCN.EXE: a program without execute permission: the shell stops with \"SHELL ERROR : "
               "Couldn't find executable LOADSCN.EXE.\""}},
        Fault{"game's DOS program named like a DOS device",
              {{"NAME.SHL", "con"}, {"con.EXE", DOS_EXE}},
              {"set/con.EXE: a DOS program named like a DOS device: the shell stops with \"SHELL ERROR : con.EXE is "
               "named like a DOS device, so DOS cannot run it.\""}},
        Fault{"game's DOS program named like a printer port, with another case on the disk",
              {{"NAME.SHL", "LPT1"}, {"lpt1.exe", DOS_EXE}},
              {"set/lpt1.exe: a DOS program named like a DOS device: the shell stops with \"SHELL ERROR : LPT1.EXE "
               "is named like a DOS device, so DOS cannot run it.\""}},
        Fault{"short background",
              {{"BKGND.SHL", MakeBackground().substr(0, 4006)}},
              {"set/BKGND.SHL: 4,006 bytes, shorter than a full screen (a 7-byte header and 4,000 bytes of screen)"}},
        Fault{"empty name",
              {{"NAME.SHL", ""}},
              {"set/NAME.SHL: empty: it must hold the game's program name, 1 to 8 characters"}},
        Fault{"name of 9 bytes",
              {{"NAME.SHL", "ABCDEFGHI"}},
              {"set/NAME.SHL: 9 bytes: the game's program name may have at most 8 characters"}},
        Fault{"name with a line end",
              {{"NAME.SHL", "GAME\r\n"}},
              {"set/NAME.SHL: holds a line end: NAME.SHL must hold the name alone, without CR LF"}},
        Fault{"name with an extension",
              {{"NAME.SHL", "GAME.EXE"}},
              {"set/NAME.SHL: holds '.': give the name without an extension (the shell adds .EXE)"}},
        Fault{"name with a path",
              {{"NAME.SHL", "C:GAME"}},
              {"set/NAME.SHL: holds a path: give the program's file name alone"}},
        Fault{"name with a space",
              {{"NAME.SHL", "MY GAME"}},
              {"set/NAME.SHL: holds a space, which cannot stand in a DOS file name"}},
        Fault{"the viewer's name",
              {{"NAME.SHL", "LOADSCN"}},
              {"set/NAME.SHL: the end-screen viewer's name (LOADSCN.EXE, letter case aside): the game and the viewer "
               "would be one program; give the game a name of its own"}},
        Fault{"the viewer's name in other letters",
              {{"NAME.SHL", "loadScn"}},
              {"set/NAME.SHL: the end-screen viewer's name (LOADSCN.EXE, letter case aside): the game and the viewer "
               "would be one program; give the game a name of its own"}},
        Fault{"raw document of 64 KB",
              {{"QUICK.SHL", std::string(65536, 'a')}},
              {"set/QUICK.SHL: holds 65,536 bytes: a document must be under 64 KB (65,536 bytes)"}},
        Fault{"packed document expanding to over 64 KB",
              {{"PRODUCTS.SHL", std::string("CMP1\x02\0\x70\x11\x01\0\0\0\0\0", 14)}},
              {"set/PRODUCTS.SHL: expands to 70,000 bytes: a document must be under 64 KB (65,536 bytes)"}},
        Fault{"40 page ends",
              {{"INSTRUCT.SHL",
                [] {
                    std::string doc;
                    for (int n = 1; n <= 40; ++n) doc += "Page " + std::to_string(n) + "^EP\r\n";
                    return doc;
                }()}},
              {"set/INSTRUCT.SHL:page 40:line 40: 40 page ends, where a document may have 39: the shell stops here "
               "with \"SHELL ERROR : Too many TextPresenter() pages. --> 40\""}},
        Fault{"last page without ^EP",
              {{"INSTRUCT.SHL", "One\r\n^EP\r\nTwo\r\n"}},
              {"set/INSTRUCT.SHL:page 2:line 3: text after the last ^EP is never shown or printed: end the last page "
               "with ^EP"}},
        Fault{"no page end", {{"QUICK.SHL", "Quick start\r\n"}},
              {"set/QUICK.SHL: no page end (^EP): end every page, the last one too, with ^EP"}},
        Fault{"last byte eats the page end",
              {{"QUICK.SHL", "Quick start^EP"}},
              {"set/QUICK.SHL: no page end (^EP): end every page, the last one too, with ^EP",
               "set/QUICK.SHL:page 1:line 1: the shell drops a document's last byte, here 'P': end the file with a "
               "line end"}},
        Fault{"NUL byte inside the text",
              {{"PRODUCTS.SHL", std::string("Products^EP\r\n\0More^EP\r\n", 23)}},
              {"set/PRODUCTS.SHL:page 2:line 2: a NUL byte ends the text here: nothing after it is shown or "
               "printed"}},
        Fault{"page of 21 lines", {{"INSTRUCT.SHL", TOO_LONG}}, {"set/INSTRUCT.SHL:" + TOO_LONG_LINE_21}},
        Fault{"page of 21 lines, packed",
              {{"INSTRUCT.SHL", Packed(TOO_LONG)}},
              {"set/INSTRUCT.SHL:" + TOO_LONG_LINE_21}},
        Fault{"menu of 21 lines", {{"MENU.SHL", TOO_LONG}}, {"set/MENU.SHL:" + TOO_LONG_LINE_21}},
        Fault{"wrapped paragraph at the foot of the second page",
              {{"INSTRUCT.SHL", [] {
                    std::string paragraph = "word";
                    for (int n = 1; n < 30; ++n) paragraph += " word";
                    return "One\r\n^EP\r\n" + Lines(1, 19) + paragraph + "\r\n^EP\r\n";
                }()}},
              {"set/INSTRUCT.SHL:page 2:line 22: text runs below the window's last row (22), down to row 24: "
               "shorten the page or end it sooner with ^EP"}},
        Fault{"^GY below the window",
              {{"INSTRUCT.SHL", "Top\r\n^GY018\r\nLow\r\n^EP\r\n"}},
              {"set/INSTRUCT.SHL:page 1:line 2: ^GY puts text on row 24, below the window's last row (22)"}},
        Fault{"^GY off the screen",
              {{"INSTRUCT.SHL", "One\r\n^EP\r\nTop\r\n^GY020\r\nLow\r\n^EP\r\n"}},
              {"set/INSTRUCT.SHL:page 2:line 4: ^GY puts text on row 32, below the window's last row (22)"}},
        Fault{"centred line too wide",
              {{"INSTRUCT.SHL", "^CE" + std::string(71, 'x') + "\r\n^EP\r\n"}},
              {"set/INSTRUCT.SHL:page 1:line 1: centred line too wide: 72 characters where 70 fit (its line end "
               "counts as one)"}},
        Fault{"^CE alone on its line",
              {{"QUICK.SHL", "^CE\r\nQuick start\r\n^EP\r\n"}},
              {"set/QUICK.SHL:page 1:line 1: ^CE has nothing to centre on its line: the shell centres the lines after "
               "it by this line's width instead; put ^CE at the start of the line it centres"}},
        Fault{"lower-case code",
              {{"QUICK.SHL", "^tb5Quick^EP\r\n"}},
              {"set/QUICK.SHL:page 1:line 1: unrecognised code ^tb: the shell drops these three characters (codes "
               "are upper case: ^TB)"}},
        Fault{"unknown code",
              {{"PRODUCTS.SHL", "Products\r\n^QQ\r\n^EP\r\n"}},
              {"set/PRODUCTS.SHL:page 1:line 2: unrecognised code ^QQ: the shell drops these three characters"}},
        Fault{"caret in text",
              {{"QUICK.SHL", "5^ 3 is 125^EP\r\n"}},
              {"set/QUICK.SHL:page 1:line 1: '^' does not start a code here: the shell drops it with the two "
               "characters after it (a space, '3'); a caret cannot be shown as text"}},
        Fault{"caret at a line end",
              {{"QUICK.SHL", "Up^\r\nQuick^EP\r\n"}},
              {"set/QUICK.SHL:page 1:line 1: '^' at the end of a line takes the line end for a code's letters: a "
               "caret cannot be shown as text"}},
        Fault{"colour without its digit",
              {{"QUICK.SHL", "^FGxQuick^EP\r\n"}},
              {"set/QUICK.SHL:page 1:line 1: ^FG needs a hexadecimal digit (0-9, A-F) after it: 'x' counts as 0 and "
               "is not shown"}},
        Fault{"position without its three digits",
              {{"QUICK.SHL", "^GX1G2Quick^EP\r\n"}},
              {"set/QUICK.SHL:page 1:line 1: ^GX needs 3 hexadecimal digits (0-9, A-F) after it: 'G' counts as 0 "
               "and is not shown"}},
        Fault{"menu without a page end",
              {{"MENU.SHL", "1. Play\r\n"}},
              {"set/MENU.SHL: no page end (^EP): the menu never waits for a choice, and the shell stops"}},
        Fault{"^XX before the menu's page end",
              {{"MENU.SHL", "Menu^XX\r\n^EP\r\n"}},
              {"set/MENU.SHL:page 1:line 1: ^XX ends the menu before its page end: the menu never waits for a "
               "choice"}},
        Fault{"^XX before the last page end",
              {{"INSTRUCT.SHL", "One^XX\r\n^EP\r\nTwo\r\n^EP\r\n"}},
              {"set/INSTRUCT.SHL:page 1:line 1: ^XX ends the document before its last ^EP: the rest is never shown "
               "or printed"}}),
    [](const ::testing::TestParamInfo<Fault>& param) {
        // Google Test parameter names may hold only letters, digits and underscores, so each other
        // character of the description becomes '_'.
        std::string name;
        for (const char* c = param.param.what; *c != 0; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

class CheckTest : public ::testing::Test {
protected:
    TempDir dir;
};

// What the shell takes in its stride is no problem: names in another case, a printed-only
// form longer than the window, a menu's later pages (printed, never shown), the longest name,
// packed documents, LF line ends.
TEST_F(CheckTest, CleanSetsPass) {
    // Every variant must still pass as clean. A menu's later pages may exceed the window because
    // they are only printed, and a packed page of 20 lines ends exactly on row 22.
    const Changes variants[] = {
        {},
        {{"QUICK.SHL", std::nullopt}, {"quick.shl", "Quick start^EP\r\n"}},
        {{"MENU.SHL", "Menu\r\n^EP\r\n" + TOO_LONG}},
        {{"NAME.SHL", "LANTERN8"}, {"LANTERN8.EXE", DOS_EXE}},
        {{"INSTRUCT.SHL", Packed("One\r\n^EP\r\n" + Lines(1, 20) + "^EP\r\n")}},
        {{"PRODUCTS.SHL", "^CE^FGE^BG4Products\n^BG7^FG0\nA line\n^EP\n"}},
        {{"LOADSCN.EXE", "\xb8\x00\x4c\xcd\x21"}},  // a .COM image: a DOS program too
        {{"GAME.EXE", std::nullopt}, {"game.exe", DOS_EXE}},
        {{"NAME.SHL", "CONSOLE"}, {"CONSOLE.EXE", DOS_EXE}},  // begins like a device, but is none
        {{"NAME.SHL", "CON"}},  // the game's script as CON.EXE: the system opens no devices by name
    };
    for (const auto& changes : variants) {
        // A label for the variant, taken from the name of its last changed file.
        SCOPED_TRACE(changes.empty() ? "as written" : changes.back().first);
        // Each variant starts from a fresh set, so the changes of one variant never carry into the
        // next.
        fs::remove_all("set");
        WriteCleanSet();
        Apply(changes);
        // The CON variant also needs its program renamed to CON.EXE. That program is the script,
        // not a DOS program, so the device-name rule does not apply to it.
        if (!changes.empty() && changes.back().second == "CON") fs::rename("set/GAME.EXE", "set/CON.EXE");
        ToolRun run = Shltool("check set");
        EXPECT_EQ(run.out, "set: no problems in the 7 files of the resource set and the 2 programs it starts\n");
        EXPECT_EQ(run.status, 0);
    }
}

TEST_F(CheckTest, TheDemoSetIsClean) {
    const std::string demo = std::string(TEXTSHELL_BINARY_DIR) + "/demo";
    ToolRun run = Shltool("check " + demo);
    EXPECT_EQ(run.out, demo + ": no problems in the 7 files of the resource set and the 2 programs it starts\n");
    EXPECT_EQ(run.status, 0) << run.err;
}

// Several faults in several files: every one listed, files in the shell's loading order.
TEST_F(CheckTest, ListsEveryProblemOfEveryFile) {
    WriteCleanSet();
    // Problems are listed file by file in the shell's loading order: MENU, QUICK, then NAME.
    // "GAME.EXE\r\n" is 10 bytes and raises three problems by itself.
    Apply({{"MENU.SHL", "1. Play\r\n"}, {"NAME.SHL", "GAME.EXE\r\n"}, {"QUICK.SHL", "^tb1 One^EP\r\n^QQ Two\r\n"}});
    ToolRun run = Shltool("check set");
    EXPECT_EQ(run.out,
              "set/MENU.SHL: no page end (^EP): the menu never waits for a choice, and the shell stops\n"
              "set/QUICK.SHL:page 1:line 1: unrecognised code ^tb: the shell drops these three characters (codes are "
              "upper case: ^TB)\n"
              "set/QUICK.SHL:page 2:line 2: unrecognised code ^QQ: the shell drops these three characters\n"
              "set/QUICK.SHL:page 2:line 2: text after the last ^EP is never shown or printed: end the last page "
              "with ^EP\n"
              "set/NAME.SHL: 10 bytes: the game's program name may have at most 8 characters\n"
              "set/NAME.SHL: holds a line end: NAME.SHL must hold the name alone, without CR LF\n"
              "set/NAME.SHL: holds '.': give the name without an extension (the shell adds .EXE)\n"
              "set: 7 problems in 3 files\n");
    EXPECT_EQ(run.status, 1);
}

// Files that are there but that the shell cannot load: each refused as the shell refuses it,
// and none of them read without end or waited on.
TEST_F(CheckTest, FilesTheShellRefusesAreProblemsWithItsMessage) {
    WriteCleanSet();
    fs::remove("set/BKGND.SHL");
    // stat reports a size of 0 for this file, so check calls it empty without reading it.
    fs::create_symlink("/proc/self/stat", "set/BKGND.SHL");  // its size reads as 0
    fs::remove("set/QUICK.SHL");
    // Opening a FIFO for reading blocks until a writer comes, so check has to recognise it by its
    // type.
    ASSERT_EQ(mkfifo("set/QUICK.SHL", 0644), 0);
    fs::remove("set/ORDER.SHL");
    // /dev/zero never ends, so reading it whole would never finish.
    fs::create_symlink("/dev/zero", "set/ORDER.SHL");
    ToolRun run = Shltool("check set");
    EXPECT_EQ(run.out,
              "set/BKGND.SHL: empty: the shell stops with \"Can't get memory!\"\n"
              "set/QUICK.SHL: a FIFO: the shell stops with \"SHELL ERROR : Can't load file QUICK.SHL.\"\n"
              "set/ORDER.SHL: a device: the shell stops with \"SHELL ERROR : Can't load file ORDER.SHL.\"\n"
              "set: 3 problems in 3 files\n");
    EXPECT_EQ(run.status, 1);
}

// A directory that can be searched but not listed: the shell opens its files by their exact
// names, and so does check. One that cannot be searched cannot be read at all.
TEST_F(CheckTest, DirectoriesItCannotList) {
    WriteCleanSet();
    // With 0711, other users may open files by name but cannot list the directory. check then
    // warns on standard error and still passes the set.
    fs::permissions("set", fs::perms(0711));
    // Runs as another user, since the owner's own permission bits would still allow listing.
    ToolRun run = ShltoolAsAnotherUser("check set");
    EXPECT_EQ(run.out, "set: no problems in the 7 files of the resource set and the 2 programs it starts\n");
    EXPECT_EQ(run.err.rfind("shltool: note: set cannot be listed (Permission denied)", 0), 0u) << run.err;
    EXPECT_EQ(run.status, 0);

    // With 0700, other users cannot search the directory, so check cannot read it at all and exits
    // with status 2.
    fs::permissions("set", fs::perms(0700));
    run = ShltoolAsAnotherUser("check set");
    EXPECT_EQ(run.err, "shltool: cannot read set: Permission denied\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.status, 2);
    // Makes the directory listable and searchable again for everyone.
    fs::permissions("set", fs::perms(0755));
}

// A document read page by page that begins with an empty line gets a note after the
// problems; the exit status stays what the problems make it.
TEST_F(CheckTest, NotesOnDocumentsThatBeginWithAnEmptyLine) {
    // The note follows the path of the document it concerns, and it comes after any problems.
    const std::string note =
        ":page 1:line 1: note: the text begins with an empty line, so page 1 opens one row lower than it shows "
        "when PgUp comes back to it; start the text on the first line unless that is meant\n";
    const std::string clean = "set: no problems in the 7 files of the resource set and the 2 programs it starts\n";
    // The status is the one the problems alone produce: a note never turns 0 into 1.
    struct Case {
        const char* what;
        Changes changes;
        std::string out;
        int status;
    } cases[] = {
        {"CR LF first", {{"QUICK.SHL", "\r\nQuick start^EP\r\n"}},
         "set/QUICK.SHL" + note + clean, 0},
        {"a space and LF first, packed", {{"INSTRUCT.SHL", Packed(" \nOne\r\n^EP\r\nTwo^EP\r\n")}},
         "set/INSTRUCT.SHL" + note + clean, 0},
        {"after the problems of every file",
         {{"MENU.SHL", "1. Play\r\n"}, {"PRODUCTS.SHL", "\r\nProducts^EP\r\n"}},
         "set/MENU.SHL: no page end (^EP): the menu never waits for a choice, and the shell stops\n"
         "set/PRODUCTS.SHL" + note + "set: 1 problem in 1 file\n", 1},
        {"a bare LF is skipped nowhere", {{"QUICK.SHL", "\nQuick start^EP\r\n"}},
         clean, 0},
        {"the menu always opens at its start", {{"MENU.SHL", "\r\nMenu^EP\r\n"}},
         clean, 0},
        {"the order form is only printed", {{"ORDER.SHL", "\r\nOrder form^EP\r\n"}},
         clean, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all("set");
        WriteCleanSet();
        Apply(c.changes);
        ToolRun run = Shltool("check set");
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.status, c.status);
    }
}

// Usage faults exit with status 2 and print nothing on standard output.
TEST_F(CheckTest, UsageErrors) {
    WriteFile("FILE", "x");
    struct Case {
        const char* args;
        const char* err;  // the first line of standard error
    } cases[] = {
        {"check", "usage: shltool check DIR"},
        {"check a b", "usage: shltool check DIR"},
        {"check --all", "usage: shltool check DIR"},
        {"check nowhere", "shltool: cannot check nowhere: not a directory"},
        {"check FILE", "shltool: cannot check FILE: not a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        ToolRun run = Shltool(c.args);
        EXPECT_EQ(run.status, 2);
        // Only the first line of standard error is compared, so any text check prints after that
        // line is left unchecked.
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.err);
        EXPECT_EQ(run.out, "");
    }
}

}  // namespace
