// Launching programs by kind: native, DOS through the emulator, Windows refused; the
// emulator's lookup and command line, and the shell's message for each way it cannot run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "machine/dos_launch.h"
#include "machine/headless.h"
#include "machine/program_kind.h"
#include "machine/system.h"
#include "support.h"

namespace {

const std::string TOKEN = TEXTSHELL_LAUNCH_TOKEN;

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

/// An "MZ" header of 64 bytes whose pointer at 0x3C holds newHeaderAt.
std::string MzHeader(uint32_t newHeaderAt) {
    std::string h(64, '\0');
    h[0] = 'M';
    h[1] = 'Z';
    for (int i = 0; i < 4; ++i) h[0x3C + i] = static_cast<char>(newHeaderAt >> (8 * i) & 0xFF);
    return h;
}

/// A program file: head from the first bytes, newHeader from what the pointer leads to.
ProgramFile FileOf(const std::string& bytes) {
    ProgramFile f;
    f.size = bytes.size();
    f.head = Bytes(bytes.substr(0, PROGRAM_HEAD_BYTES));
    uint32_t at = MzNewHeaderOffset(f.head);
    if (at != 0 && at < bytes.size()) f.newHeader = Bytes(bytes.substr(at, 4));
    return f;
}

struct KindCase {
    const char* what;
    std::string bytes;
    uint64_t size;  ///< 0: the bytes' own size
    int execError;
    ProgramKind kind;
};

class ProgramKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(ProgramKinds, AreToldByTheirBytesSizeAndTheSystemsAnswer) {
    const KindCase& c = GetParam();
    ProgramFile file = FileOf(c.bytes);
    if (c.size != 0) file.size = c.size;
    EXPECT_EQ(ClassifyProgram(file, c.execError), c.kind);
}

const std::string MZ_PE = MzHeader(0x80) + std::string(0x40, 'x') + std::string("PE\0\0", 4);
const std::string MZ_NE = MzHeader(0x40) + "NE";
const std::string MZ_LE = MzHeader(0x40) + "LE";  // a DOS-extender program: runs on DOS
const std::string MZ_PE_CUT = MzHeader(0x40) + "P";
const std::string MZ_POINTS_PAST_END = MzHeader(0x1000) + "PE";
const std::string MZ_SHORT = "MZ\x10\x00";

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramKinds,
    ::testing::Values(
        KindCase{"elf", "\x7f" "ELF\x02\x01\x01", 0, 0, PROGRAM_NATIVE},
        KindCase{"script", "#!/bin/sh\n", 0, 0, PROGRAM_NATIVE},
        KindCase{"script_refused_stays_native", "#!/bin/sh\n", 0, EACCES, PROGRAM_NATIVE},
        KindCase{"dos_exe", MzHeader(0) + "code", 0, 0, PROGRAM_DOS},
        KindCase{"dos_exe_short_header", MZ_SHORT, 0, 0, PROGRAM_DOS},
        KindCase{"dos_exe_zm", "ZM\x10\x00", 0, 0, PROGRAM_DOS},
        KindCase{"dos_extender_le", MZ_LE, 0, 0, PROGRAM_DOS},
        KindCase{"windows_pe", MZ_PE, 0, 0, PROGRAM_WINDOWS},
        KindCase{"windows_ne", MZ_NE, 0, 0, PROGRAM_WINDOWS},
        KindCase{"pe_signature_cut_short", MZ_PE_CUT, 0, 0, PROGRAM_DOS},
        KindCase{"pointer_past_the_end", MZ_POINTS_PAST_END, 0, 0, PROGRAM_DOS},
        KindCase{"unknown_not_yet_tried", "\xb4\x4c\xcd\x21", 0, 0, PROGRAM_TRY_NATIVE},
        KindCase{"com_refused_as_unknown_format", "\xb4\x4c\xcd\x21", 0, ENOEXEC, PROGRAM_DOS},
        KindCase{"com_without_execute_permission", "\xb4\x4c\xcd\x21", 0, EACCES, PROGRAM_DOS},
        KindCase{"com_of_the_largest_size", "\xb4\x4c\xcd\x21", 65280, ENOEXEC, PROGRAM_DOS},
        KindCase{"too_large_for_a_com_image", "\xb4\x4c\xcd\x21", 65281, ENOEXEC, PROGRAM_NOT_RUNNABLE},
        KindCase{"empty_file", "", 0, ENOEXEC, PROGRAM_NOT_RUNNABLE},
        KindCase{"other_error", "\xb4\x4c\xcd\x21", 0, ETXTBSY, PROGRAM_NOT_RUNNABLE}),
    [](const auto& param) { return std::string(param.param.what); });

struct ArgumentCase {
    const char* what;
    std::vector<std::string> args;
    int unpassable;  ///< index of the first argument refused, -1 for none
};

class DosArguments : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(DosArguments, PassExactlyOrNameTheFirstThatCannot) {
    EXPECT_EQ(DosUnpassableArgument(GetParam().args), GetParam().unpassable);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DosArguments,
    ::testing::Values(
        ArgumentCase{"none", {}, -1},
        ArgumentCase{"plain_and_token", {"A", "two words", TOKEN, "/NODR"}, -1},
        ArgumentCase{"percent_quotes_and_punctuation", {"%PATH%", "%1", "100%", "a\"b", ";,=@^&!\\/:*?[]{}()~`#$'+"}, -1},
        ArgumentCase{"tab_inside_and_high_bytes", {"a\tb", "\x80\xe9\xff"}, -1},
        ArgumentCase{"blanks_before_and_inside", {"  a", " ", "b"}, -1},
        ArgumentCase{"output_redirection", {"ok", ">X.TXT"}, 1},
        ArgumentCase{"input_redirection", {"<IN"}, 0},
        ArgumentCase{"pipe", {"a|b"}, 0},
        ArgumentCase{"line_feed", {"a\nDEL *.*"}, 0},
        ArgumentCase{"carriage_return", {"a\rb"}, 0},
        ArgumentCase{"escape", {"\x1b[2J"}, 0},
        ArgumentCase{"other_control", {"a", "b\x01"}, 1},
        ArgumentCase{"trailing_space_at_the_end", {"a", "b "}, 1},
        ArgumentCase{"trailing_tab_at_the_end", {"b\t"}, 0},
        ArgumentCase{"trailing_space_before_another", {"b ", "c"}, -1},
        ArgumentCase{"first_of_two", {">A", "|B"}, 0}),
    [](const auto& param) { return std::string(param.param.what); });

TEST(DosCommandLine, MountsTheCurrentDirectoryAndRunsTheProgramFromCWithPercentDoubled) {
    EXPECT_EQ(DosEmulatorArgv("/usr/bin/dosbox", "GAME.EXE", {"100%", "%PATH%", "two words", "/NODR"}),
              (std::vector<std::string>{"/usr/bin/dosbox", "-noautoexec", "-c", "mount c .", "-c", "c:", "-c",
                                        "C:\\GAME.EXE 100%% %%PATH%% two words /NODR", "-c", "exit"}));
    EXPECT_EQ(DosEmulatorArgv("dosbox", "lo%ad.exe", {}),
              (std::vector<std::string>{"dosbox", "-noautoexec", "-c", "mount c .", "-c", "c:", "-c",
                                        "C:\\lo%%ad.exe", "-c", "exit"}));
}

TEST(DosCommandLine, TakesDosFileNamesOnly) {
    for (const char* name : {"GAME.EXE", "lantern.exe", "A", "12345678.COM", "$G~(1)!.EX_", "100%.EXE"})
        EXPECT_TRUE(IsDosCommandName(name)) << name;
    for (const char* name : {"", ".EXE", "123456789.EXE", "GAME.EXEC", "GAME.", "A B.EXE", "A>B.EXE", "A.B.EXE",
                             "A/B.EXE", "A=B.EXE", "A;B.EXE", "A\x80.EXE"})
        EXPECT_FALSE(IsDosCommandName(name)) << name;
}

TEST(DosCommandLine, KnowsTheNamesDosKeepsForDevices) {
    for (const char* name : {"CON", "con.exe", "Nul.EXE", "PRN.COM", "AUX", "CLOCK$.EXE", "CONFIG$", "COM1.EXE",
                             "com9.exe", "LPT1", "lpt9.EXE", "EMMXXXX0.EXE", "XMSXXXX0"})
        EXPECT_TRUE(IsDosDeviceName(name)) << name;
    for (const char* name : {"CONS.EXE", "ACON.EXE", "NULL.EXE", "COM.EXE", "COM0.EXE", "COM10.EXE", "LPT.EXE",
                             "LPT0.EXE", "LPT10", "CLOCK.EXE", "PRN2.EXE", "GAME.EXE", "", ".CON"})
        EXPECT_FALSE(IsDosDeviceName(name)) << name;
}

TEST(DosDisplay, NeedsAnXOrWaylandDisplayOrAnSdlDriver) {
    EXPECT_FALSE(DosDisplayAvailable(nullptr, nullptr, nullptr));
    EXPECT_FALSE(DosDisplayAvailable("", "", ""));
    EXPECT_TRUE(DosDisplayAvailable(":0", nullptr, nullptr));
    EXPECT_TRUE(DosDisplayAvailable(nullptr, "wayland-0", nullptr));
    EXPECT_TRUE(DosDisplayAvailable(nullptr, nullptr, "dummy"));
    EXPECT_TRUE(DosDisplayAvailable("", "", "x11"));
}

void WriteExecutable(const std::string& path, mode_t mode = 0755) {
    WriteFile(path, "#!/bin/sh\n");
    chmod(path.c_str(), mode);
}

TEST(DosEmulator, IsTheNamedOneOrTheFirstOfTheKnownOnTheSearchPath) {
    TempDir dir;
    ASSERT_EQ(mkdir("a", 0755), 0);
    ASSERT_EQ(mkdir("b", 0755), 0);
    const std::string a = dir.path() + "/a", b = dir.path() + "/b", path = a + ":" + b;
    EXPECT_EQ(FindDosEmulator("", path), "");
    WriteExecutable("b/dosbox");
    EXPECT_EQ(FindDosEmulator("", path), b + "/dosbox");
    WriteExecutable("b/dosbox-x");
    EXPECT_EQ(FindDosEmulator("", path), b + "/dosbox-x");
    WriteExecutable("a/dosbox-staging", 0644);  // not executable: passed over
    EXPECT_EQ(FindDosEmulator("", path), b + "/dosbox-x");
    WriteExecutable("b/dosbox-staging");
    EXPECT_EQ(FindDosEmulator("", path), b + "/dosbox-staging");

    // A name is looked up on the search path; a path is taken as it is.
    EXPECT_EQ(FindDosEmulator("dosbox", path), b + "/dosbox");
    EXPECT_EQ(FindDosEmulator("mydos", path), "");
    WriteExecutable("mydos");
    EXPECT_EQ(FindDosEmulator("mydos", path), "");
    EXPECT_EQ(FindDosEmulator("./mydos", path), "./mydos");
    EXPECT_EQ(FindDosEmulator(a + "/dosbox-staging", path), "");
    EXPECT_EQ(FindDosEmulator(b, path), "");  // a directory
    EXPECT_EQ(FindDosEmulator("mydos", "/nowhere::"), "./mydos");  // an empty entry: this directory
}

/// Sets or (with nullopt) unsets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

/// A resource set in a temporary directory, with an emulator of its own on the search path
/// and a display: every DOS launch can start, until a test takes something away.
class DosLaunch : public ::testing::Test {
protected:
    void SetUp() override {
        HeadlessReset();
        WriteResourceSet("^CEMENU\r\n^EP\r\n");
        ASSERT_EQ(mkdir("bin", 0755), 0);
        WriteExecutable("bin/dosbox");
        emulator = dir.path() + "/bin/dosbox";
    }
    void TearDown() override { HeadlessReset(); }

    /// Runs the shell with keys and arguments, a native exec failing with execError (0: not
    /// failing); the end of the run.
    RunEnd Run(const std::string& keys, const std::vector<std::string>& args = {}, int execError = 0) {
        HeadlessReset();
        HeadlessSetExecError(execError);
        HeadlessScriptKeys(keys);
        return RunShell(args);
    }

    TempDir dir;      ///< the emulators, on the disk
    MemoryDir files;  ///< the resource set and the programs, where the shell reads them
    std::string emulator;
    ScopedEnv path{"PATH", dir.path() + "/bin"};
    ScopedEnv named{"TEXTSHELL_DOS", std::nullopt};
    ScopedEnv display{"DISPLAY", ":0"};
    ScopedEnv wayland{"WAYLAND_DISPLAY", std::nullopt};
    ScopedEnv sdl{"SDL_VIDEODRIVER", std::nullopt};
};

const std::string DOS_EXE = MzHeader(0) + std::string(100, '\x90');
const std::string COM_IMAGE = "\xb4\x4c\xcd\x21";

TEST_F(DosLaunch, ADosGameRunsInTheEmulatorWithItsCommandTail) {
    HeadlessPutFile("game.exe", DOS_EXE);  // no execute permission needed
    RunEnd end = Run("5", {"one", "100%"});
    ASSERT_EQ(end.kind, RunEnd::EXECED) << HeadlessStdout();
    EXPECT_TRUE(end.exec.emulator);
    EXPECT_EQ(end.exec.path, emulator);
    EXPECT_EQ(end.exec.argv, DosEmulatorArgv(emulator, "game.exe", {"one", "100%", TOKEN, "/NODR"}));
    EXPECT_EQ(HeadlessExecCalls().size(), 1u);  // never tried natively

    // The viewer too; the emulator named by TEXTSHELL_DOS wins.
    WriteExecutable("mydos");
    ScopedEnv chosen("TEXTSHELL_DOS", "./mydos");
    HeadlessPutFile("LOADSCN.EXE", DOS_EXE);
    end = Run("\x1b", {"one"});
    ASSERT_EQ(end.kind, RunEnd::EXECED) << HeadlessStdout();
    EXPECT_EQ(end.exec.argv, DosEmulatorArgv("./mydos", "LOADSCN.EXE", {"LAST.SHL", "ENDSCN.SCN"}));
}

TEST_F(DosLaunch, AComImageRunsInTheEmulatorOnlyOnceTheSystemRefusesIt) {
    HeadlessPutFile("GAME.EXE", COM_IMAGE);
    RunEnd end = Run("5");
    ASSERT_EQ(end.kind, RunEnd::EXECED);
    EXPECT_FALSE(end.exec.emulator);  // the system may know the format: it is asked first

    for (int error : {ENOEXEC, EACCES}) {
        end = Run("5", {}, error);
        ASSERT_EQ(end.kind, RunEnd::EXECED) << error;
        ASSERT_EQ(HeadlessExecCalls().size(), 2u);
        EXPECT_EQ(HeadlessExecCalls()[0].argv, (std::vector<std::string>{"GAME.EXE", TOKEN, "/NODR"}));
        EXPECT_TRUE(end.exec.emulator);
        EXPECT_EQ(end.exec.argv, DosEmulatorArgv(emulator, "GAME.EXE", {TOKEN, "/NODR"}));
    }
}

TEST_F(DosLaunch, ANativeProgramStartsNatively) {
    HeadlessPutFile("GAME.EXE", "\x7f" "ELF\x02\x01\x01\x00");
    RunEnd end = Run("5", {"a>b"});  // no emulator, so nothing to refuse
    ASSERT_EQ(end.kind, RunEnd::EXECED);
    EXPECT_FALSE(end.exec.emulator);
    EXPECT_EQ(end.exec.argv, (std::vector<std::string>{"GAME.EXE", "a>b", TOKEN, "/NODR"}));
}

/// A launch on a host that starts programs itself, as the web page does, where the system's
/// emulator, display and search path play no part.
struct PageCase {
    const char* what;
    std::string program;             ///< the bytes of GAME.EXE
    bool ownProgram;                 ///< the host has a program of its own under the name
    bool emulator;                   ///< the host has a DOS emulator
    std::vector<std::string> args;   ///< the shell's arguments
    std::string dosCommand;          ///< the line the host's emulator runs; empty: none runs
    std::string message;             ///< the shell's message when nothing starts
};

class PageLaunches : public DosLaunch, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PageLaunches, StartWhatThePageCanAndNameWhatItCannot) {
    const PageCase& c = GetParam();
    // No emulator, no display: a page needs neither.
    ScopedEnv searchPath("PATH", dir.path() + "/none");
    ScopedEnv x("DISPLAY", std::nullopt);
    HeadlessPutFile("GAME.EXE", c.program);
    HeadlessReset();
    HeadlessSetStartsPrograms(true, c.emulator);
    HeadlessSetExecError(c.ownProgram ? 0 : ENOEXEC);
    HeadlessScriptKeys("5");
    RunEnd end = RunShell(c.args);

    std::vector<std::string> argv{"GAME.EXE"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    argv.insert(argv.end(), {TOKEN, "/NODR"});
    // The host is always asked for a program of its own first, by the name, as execv would be.
    ASSERT_GE(HeadlessExecCalls().size(), 1u);
    EXPECT_EQ(HeadlessExecCalls()[0].path, "GAME.EXE");
    EXPECT_EQ(HeadlessExecCalls()[0].argv, argv);
    EXPECT_EQ(HeadlessExecCalls()[0].dosCommand, "");
    if (c.ownProgram) {
        ASSERT_EQ(end.kind, RunEnd::EXECED) << HeadlessStdout();
        EXPECT_EQ(HeadlessExecCalls().size(), 1u);
        return;
    }
    if (!c.dosCommand.empty() && c.emulator) {
        ASSERT_EQ(end.kind, RunEnd::EXECED) << HeadlessStdout();
        EXPECT_EQ(end.exec.dosCommand, c.dosCommand);
        EXPECT_EQ(end.exec.argv, argv);
        EXPECT_FALSE(end.exec.emulator);
        return;
    }
    EXPECT_EQ(end.kind, RunEnd::EXITED);
    EXPECT_EQ(HeadlessStdout(), c.message);
    EXPECT_EQ(HeadlessExecCalls().size(), c.dosCommand.empty() ? 1u : 2u);
}

const std::string ELF = std::string("\x7f" "ELF\x02\x01\x01\x00", 8);
const std::string LARGE_UNKNOWN = std::string(65281, 'x');
const std::string NOT_IN_PAGE =
    "SHELL ERROR : GAME.EXE cannot start in a web page: it is neither a DOS program nor built for the web.\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, PageLaunches,
    ::testing::Values(
        PageCase{"own_program_wins_over_a_linux_one", ELF, true, true, {"a>b"}, "", ""},
        PageCase{"own_program_wins_over_a_dos_one", DOS_EXE, true, true, {}, "", ""},
        PageCase{"dos_exe_with_the_terminals_tail", DOS_EXE, false, true, {"one", "100%", "two  words"},
                 "C:\\GAME.EXE one 100%% two  words " + TOKEN + " /NODR", ""},
        PageCase{"unknown_format_runs_as_a_com_image", COM_IMAGE, false, true, {}, "C:\\GAME.EXE " + TOKEN + " /NODR", ""},
        PageCase{"dos_argument_refused_as_on_the_terminal", DOS_EXE, false, true, {"a>b"}, "",
                 "SHELL ERROR : DOSBox cannot pass the argument \"a>b\" to GAME.EXE unchanged.\r\n"},
        PageCase{"dos_without_the_pages_emulator", DOS_EXE, false, false, {}, "C:\\GAME.EXE " + TOKEN + " /NODR",
                 "SHELL ERROR : GAME.EXE is a DOS program, and this page was published without the DOS emulator.\r\n"},
        PageCase{"linux_program", ELF, false, true, {}, "", NOT_IN_PAGE},
        PageCase{"script", "#!/bin/sh\nexit 0\n", false, true, {}, "", NOT_IN_PAGE},
        PageCase{"unknown_format_too_large_for_com", LARGE_UNKNOWN, false, true, {}, "", NOT_IN_PAGE},
        PageCase{"windows_program", MZ_PE, false, true, {}, "", "SHELL ERROR : GAME.EXE is a Windows program.\r\n"}),
    [](const auto& param) { return std::string(param.param.what); });

struct FailureCase {
    const char* what;
    std::string program;                ///< the bytes of GAME.EXE and LOADSCN.EXE
    bool emulatorOnPath;
    std::optional<std::string> named;   ///< TEXTSHELL_DOS
    bool display;
    std::vector<std::string> args;      ///< the shell's arguments
    int execError;                      ///< how a native exec fails, 0 for not at all
    std::string gameMessage;            ///< after 5
    std::string viewerMessage;          ///< after Esc; empty when the viewer starts
};

class DosLaunchFailures : public DosLaunch, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DosLaunchFailures, EndTheRunWithTheirOwnMessage) {
    const FailureCase& c = GetParam();
    HeadlessPutFile("GAME.EXE", c.program);
    HeadlessPutFile("LOADSCN.EXE", c.program);
    ScopedEnv searchPath("PATH", dir.path() + (c.emulatorOnPath ? "/bin" : "/none"));
    ScopedEnv emulatorNamed("TEXTSHELL_DOS", c.named);
    ScopedEnv x("DISPLAY", c.display ? std::optional<std::string>(":0") : std::nullopt);

    RunEnd end = Run("5", c.args, c.execError);
    EXPECT_EQ(end.kind, RunEnd::EXITED);
    EXPECT_EQ(HeadlessStdout(), c.gameMessage);
    for (const auto& exec : HeadlessExecCalls()) EXPECT_FALSE(exec.emulator);

    end = Run("\x1b", c.args, c.execError);
    if (c.viewerMessage.empty()) {
        EXPECT_EQ(end.kind, RunEnd::EXECED);
        EXPECT_TRUE(end.exec.emulator);
    } else {
        EXPECT_EQ(end.kind, RunEnd::EXITED);
        EXPECT_EQ(HeadlessStdout(), c.viewerMessage);
    }
}

const std::string NOT_FOUND_GAME = "SHELL ERROR : Couldn't find executable GAME.EXE\r\n";
const std::string NOT_FOUND_VIEWER = "SHELL ERROR : Couldn't find executable LOADSCN.EXE.\r\n";
const std::string NO_EMULATOR = " is a DOS program: install DOSBox, or name an emulator in TEXTSHELL_DOS.\r\n";
const std::string NO_DISPLAY = " needs DOSBox, and DOSBox needs a graphical display.\r\n";
const std::string WINDOWS = " is a Windows program.\r\n";
const std::string COM_TOO_LARGE = "\xb4\x4c\xcd\x21" + std::string(65281 - 4, '\x90');

INSTANTIATE_TEST_SUITE_P(
    Cases, DosLaunchFailures,
    ::testing::Values(
        FailureCase{"no_emulator_on_the_path", DOS_EXE, false, std::nullopt, true, {}, 0,
                    "SHELL ERROR : GAME.EXE" + NO_EMULATOR, "SHELL ERROR : LOADSCN.EXE" + NO_EMULATOR},
        FailureCase{"named_emulator_missing", DOS_EXE, true, "dosbox-none", true, {}, 0,
                    "SHELL ERROR : GAME.EXE" + NO_EMULATOR, "SHELL ERROR : LOADSCN.EXE" + NO_EMULATOR},
        FailureCase{"no_emulator_for_a_refused_com_image", COM_IMAGE, false, std::nullopt, true, {}, ENOEXEC,
                    "SHELL ERROR : GAME.EXE" + NO_EMULATOR, "SHELL ERROR : LOADSCN.EXE" + NO_EMULATOR},
        FailureCase{"no_display", DOS_EXE, true, std::nullopt, false, {}, 0,
                    "SHELL ERROR : GAME.EXE" + NO_DISPLAY, "SHELL ERROR : LOADSCN.EXE" + NO_DISPLAY},
        FailureCase{"windows_pe", MZ_PE, true, std::nullopt, true, {}, 0,
                    "SHELL ERROR : GAME.EXE" + WINDOWS, "SHELL ERROR : LOADSCN.EXE" + WINDOWS},
        FailureCase{"windows_ne_without_emulator_or_display", MZ_NE, false, std::nullopt, false, {}, 0,
                    "SHELL ERROR : GAME.EXE" + WINDOWS, "SHELL ERROR : LOADSCN.EXE" + WINDOWS},
        FailureCase{"redirection_in_an_argument", DOS_EXE, true, std::nullopt, true, {"ok", "a>X.TXT"}, 0,
                    "SHELL ERROR : DOSBox cannot pass the argument \"a>X.TXT\" to GAME.EXE unchanged.\r\n", ""},
        FailureCase{"line_end_in_an_argument", DOS_EXE, true, std::nullopt, true, {"a\nDEL *.*"}, 0,
                    "SHELL ERROR : DOSBox cannot pass the argument \"a^JDEL *.*\" to GAME.EXE unchanged.\r\n", ""},
        FailureCase{"com_image_too_large", COM_TOO_LARGE, true, std::nullopt, true, {}, ENOEXEC, NOT_FOUND_GAME,
                    NOT_FOUND_VIEWER},
        FailureCase{"refused_for_another_reason", COM_IMAGE, true, std::nullopt, true, {}, ETXTBSY, NOT_FOUND_GAME,
                    NOT_FOUND_VIEWER}),
    [](const auto& param) { return std::string(param.param.what); });

TEST_F(DosLaunch, AWindowsProgramIsFoundBeyondTheFirstChunkOfTheFile) {
    std::string pe = MzHeader(70000) + std::string(70000 - 64, '\0') + std::string("PE\0\0", 4);
    HeadlessPutFile("GAME.EXE", pe);
    Run("5");
    EXPECT_EQ(HeadlessStdout(), "SHELL ERROR : GAME.EXE" + WINDOWS);
}

// DOS opens the device instead of the program: DOSBox would wait for ever or do nothing, after
// the shell has replaced itself. The name is refused first, whatever else the machine lacks.
TEST_F(DosLaunch, AProgramNamedLikeADosDeviceIsRefusedBeforeTheHandOver) {
    for (const char* name : {"CON", "nul", "Prn", "AUX", "COM1", "LPT1", "CLOCK$", "EMMXXXX0"}) {
        SCOPED_TRACE(name);
        HeadlessPutFile("NAME.SHL", name);
        HeadlessPutFile(std::string(name) + ".EXE", DOS_EXE);
        const std::string message =
            "SHELL ERROR : " + std::string(name) + ".EXE is named like a DOS device, so DOS cannot run it.\r\n";
        RunEnd end = Run("5");
        EXPECT_EQ(end.kind, RunEnd::EXITED);
        EXPECT_EQ(HeadlessStdout(), message);
        EXPECT_TRUE(HeadlessExecCalls().empty());
        // Without an emulator the name is still what is wrong.
        ScopedEnv noEmulator("PATH", dir.path() + "/none");
        Run("5");
        EXPECT_EQ(HeadlessStdout(), message);
    }
    // A native program may have any name: the system opens no devices by name.
    HeadlessPutFile("NAME.SHL", "CON");
    HeadlessPutFile("CON.EXE", "\x7f" "ELF\x02\x01\x01\x00");
    RunEnd end = Run("5");
    ASSERT_EQ(end.kind, RunEnd::EXECED);
    EXPECT_FALSE(end.exec.emulator);
    // A name that only begins like a device runs in the emulator.
    HeadlessPutFile("NAME.SHL", "CONSOLE");
    HeadlessPutFile("CONSOLE.EXE", DOS_EXE);
    end = Run("5");
    ASSERT_EQ(end.kind, RunEnd::EXECED);
    EXPECT_TRUE(end.exec.emulator);
}

TEST_F(DosLaunch, AProgramNameThatNoDosCommandCanHoldIsNotRun) {
    HeadlessPutFile("NAME.SHL", "A;B");
    HeadlessPutFile("A;B.EXE", DOS_EXE);
    Run("5");
    EXPECT_EQ(HeadlessStdout(), "SHELL ERROR : Couldn't find executable A;B.EXE\r\n");
    EXPECT_TRUE(HeadlessExecCalls().empty());
}

}  // namespace
