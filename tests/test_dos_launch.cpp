// Launching programs by kind: the plan (kind, arguments, DOS command line, refusals), each
// host's way of starting it, the terminal's emulator look-up, and the shell's message for each
// way a launch can fail.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "machine/dos_launch.h"
#include "machine/headless.h"
#include "machine/launch_plan.h"
#include "machine/program_kind.h"
#include "machine/system.h"
#include "machine/terminal/dos_runner.h"
#include "support.h"

namespace {

// The token the shell appends after the game's own arguments, taken from the build's definition.
const std::string TOKEN = TEXTSHELL_LAUNCH_TOKEN;

// Copies each char as one byte.
std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

/// An "MZ" header of 64 bytes whose pointer at 0x3C holds newHeaderAt.
std::string MzHeader(uint32_t newHeaderAt) {
    // The 64 bytes start zero-filled, so only the signature and the pointer are set.
    std::string h(64, '\0');
    h[0] = 'M';
    h[1] = 'Z';
    // Stores the pointer little-endian: 0x80 becomes the bytes 0x80, 0, 0, 0 at offsets 0x3C to
    // 0x3F.
    for (int i = 0; i < 4; ++i) h[0x3C + i] = static_cast<char>(newHeaderAt >> (8 * i) & 0xFF);
    return h;
}

/// A program file: head from the first bytes, newHeader from what the pointer leads to.
ProgramFile FileOf(const std::string& bytes) {
    ProgramFile f;
    f.size = bytes.size();
    // substr clamps to the file's length, so a short file gives a short head.
    f.head = Bytes(bytes.substr(0, PROGRAM_HEAD_BYTES));
    uint32_t at = MzNewHeaderOffset(f.head);
    // A zero pointer, or one at or past the end, leaves newHeader empty. Near the end, substr
    // yields fewer than four bytes: MZ_PE_CUT gives only "P".
    if (at != 0 && at < bytes.size()) f.newHeader = Bytes(bytes.substr(at, 4));
    return f;
}

struct KindCase {
    const char* what;
    std::string bytes;
    uint64_t size;  ///< 0: the bytes' own size
    // The errno the system's exec returned for this file, 0 when it was not refused.
    int execError;
    ProgramKind kind;
};

class ProgramKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(ProgramKinds, AreToldByTheirBytesSizeAndTheSystemsAnswer) {
    const KindCase& c = GetParam();
    ProgramFile file = FileOf(c.bytes);
    // Lets a case claim a size its few bytes do not have, so the size limit is tested without
    // building large strings.
    if (c.size != 0) file.size = c.size;
    EXPECT_EQ(ClassifyProgram(file, c.execError), c.kind);
}

// 64 header bytes plus 0x40 bytes of filler put the signature exactly at 0x80, where the pointer
// leads.
const std::string MZ_PE = MzHeader(0x80) + std::string(0x40, 'x') + std::string("PE\0\0", 4);
// Pointer 0x40 leads just past the 64-byte header, where the two letters follow.
const std::string MZ_NE = MzHeader(0x40) + "NE";
const std::string MZ_LE = MzHeader(0x40) + "LE";  // a DOS-extender program: runs on DOS
// Only one byte of the signature fits before the end, so the file cannot be recognised as Windows.
const std::string MZ_PE_CUT = MzHeader(0x40) + "P";
// 0x1000 lies past the end of this 66-byte file, so no new header is read.
const std::string MZ_POINTS_PAST_END = MzHeader(0x1000) + "PE";
// Only four bytes, shorter than a full header, yet the signature alone makes the file DOS.
const std::string MZ_SHORT = "MZ\x10\x00";

// An "MZ" or "ZM" start is DOS unless a complete PE or NE signature sits where the pointer leads.
// Other bytes count as native to try until the system refuses them with ENOEXEC or EACCES; they
// then count as a DOS image of up to 65280 bytes. Any other error, an empty file or a larger size
// makes them not runnable. Scripts stay native even when refused.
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
    // The result is the index of the first argument refused, or -1.
    EXPECT_EQ(DosUnpassableArgument(GetParam().args), GetParam().unpassable);
}

// Percent signs, quotes, inner tabs, high bytes and leading blanks pass. Redirection, pipes, line
// ends, escape and other control bytes are refused. So are an empty argument and a trailing blank,
// but a trailing blank counts only on the last argument. When several are refused, the first one's
// index is reported.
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
        ArgumentCase{"first_of_two", {">A", "|B"}, 0},
        ArgumentCase{"empty_leaves_nothing_in_the_tail", {"a", "", "b"}, 1}),
    [](const auto& param) { return std::string(param.param.what); });

TEST(DosCommandLine, MountsTheCurrentDirectoryAndRunsTheProgramFromCWithPercentDoubled) {
    // Arguments are joined by single spaces after "C:\\" and the program's name, with each %
    // doubled, the name's included.
    EXPECT_EQ(DosCommandLine("GAME.EXE", {"100%", "%PATH%", "two words", "/NODR"}),
              "C:\\GAME.EXE 100%% %%PATH%% two words /NODR");
    EXPECT_EQ(DosCommandLine("lo%ad.exe", {}), "C:\\lo%%ad.exe");
    // The emulator starts without its own autoexec, mounts the current directory as C:, switches
    // to it, runs the line and exits.
    EXPECT_EQ(DosEmulatorArgv("/usr/bin/dosbox", "C:\\GAME.EXE 100%%"),
              (std::vector<std::string>{"/usr/bin/dosbox", "-noautoexec", "-c", "mount c .", "-c", "c:", "-c",
                                        "C:\\GAME.EXE 100%%", "-c", "exit"}));
}

TEST(DosCommandLine, TakesDosFileNamesOnly) {
    // Accepted names have a base of one to eight characters, an optional extension of up to three,
    // and may use punctuation such as $ ~ ( ) ! _ %.
    for (const char* name : {"GAME.EXE", "lantern.exe", "A", "12345678.COM", "$G~(1)!.EX_", "100%.EXE"})
        EXPECT_TRUE(IsDosCommandName(name)) << name;
    // Refused names: an empty name or base, a base over eight or an extension over three
    // characters, a dot with no extension, a second dot, a blank, a slash, any of > = ;, and bytes
    // above 0x7F.
    for (const char* name : {"", ".EXE", "123456789.EXE", "GAME.EXEC", "GAME.", "A B.EXE", "A>B.EXE", "A.B.EXE",
                             "A/B.EXE", "A=B.EXE", "A;B.EXE", "A\x80.EXE"})
        EXPECT_FALSE(IsDosCommandName(name)) << name;
}

TEST(DosCommandLine, KnowsEveryNameDosKeepsForDevices) {
    // Spelled out here rather than read from the list, so that a name dropped from it is caught.
    const std::vector<std::string> devices{
        "CON",  "PRN",  "AUX",  "NUL",  "CLOCK$", "CONFIG$", "EMMXXXX0", "XMSXXXX0", "COM1", "COM2", "COM3",
        "COM4", "COM5", "COM6", "COM7", "COM8",   "COM9",    "LPT1",     "LPT2",     "LPT3", "LPT4", "LPT5",
        "LPT6", "LPT7", "LPT8", "LPT9"};
    for (const auto& device : devices) {
        // Each name must also match in lower case and with any extension.
        std::string lower = device;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (const std::string& name : {device, lower, device + ".EXE", lower + ".com"})
            EXPECT_TRUE(IsDosDeviceName(name)) << name;
    }
    // Together with the loop, this catches a name added to DOS_DEVICE_NAMES but not to this list.
    EXPECT_EQ(std::size(DOS_DEVICE_NAMES), devices.size());
    // Only whole base names match. A prefix, a suffix, a number outside 1 to 9, or a device name
    // used as the extension does not.
    for (const char* name : {"CONS.EXE", "ACON.EXE", "NULL.EXE", "COM.EXE", "COM0.EXE", "COM10.EXE", "LPT.EXE",
                             "LPT0.EXE", "LPT10", "CLOCK.EXE", "PRN2.EXE", "GAME.EXE", "", ".CON"})
        EXPECT_FALSE(IsDosDeviceName(name)) << name;
}

TEST(DosDisplay, NeedsAnXOrWaylandDisplayOrAnSdlDriver) {
    // An empty variable counts as unset; any one non-empty variable is enough.
    EXPECT_FALSE(DosDisplayAvailable(nullptr, nullptr, nullptr));
    EXPECT_FALSE(DosDisplayAvailable("", "", ""));
    EXPECT_TRUE(DosDisplayAvailable(":0", nullptr, nullptr));
    EXPECT_TRUE(DosDisplayAvailable(nullptr, "wayland-0", nullptr));
    EXPECT_TRUE(DosDisplayAvailable(nullptr, nullptr, "dummy"));
    EXPECT_TRUE(DosDisplayAvailable("", "", "x11"));
}

// The file only needs the execute bit; its content is never run here.
void WriteExecutable(const std::string& path, mode_t mode = 0755) {
    WriteFile(path, "#!/bin/sh\n");
    chmod(path.c_str(), mode);
}

TEST(DosEmulator, IsTheNamedOneOrTheFirstOfTheKnownOnTheSearchPath) {
    // The relative names below land in dir.path(), as the expected full paths require.
    TempDir dir;
    ASSERT_EQ(mkdir("a", 0755), 0);
    ASSERT_EQ(mkdir("b", 0755), 0);
    const std::string a = dir.path() + "/a", b = dir.path() + "/b", path = a + ":" + b;
    // With no name given and nothing installed, the result is empty.
    EXPECT_EQ(FindDosEmulator("", path), "");
    WriteExecutable("b/dosbox");
    EXPECT_EQ(FindDosEmulator("", path), b + "/dosbox");
    WriteExecutable("b/dosbox-x");
    // A known name found later can take precedence over one already found in the same directory:
    // dosbox-x over dosbox, and dosbox-staging over both.
    EXPECT_EQ(FindDosEmulator("", path), b + "/dosbox-x");
    WriteExecutable("a/dosbox-staging", 0644);  // not executable: passed over
    EXPECT_EQ(FindDosEmulator("", path), b + "/dosbox-x");
    WriteExecutable("b/dosbox-staging");
    EXPECT_EQ(FindDosEmulator("", path), b + "/dosbox-staging");

    // A name is looked up on the search path; a path is taken as it is.
    EXPECT_EQ(FindDosEmulator("dosbox", path), b + "/dosbox");
    // A bare name is looked up only on the search path, so the file written in the current
    // directory is not found.
    EXPECT_EQ(FindDosEmulator("mydos", path), "");
    WriteExecutable("mydos");
    EXPECT_EQ(FindDosEmulator("mydos", path), "");
    EXPECT_EQ(FindDosEmulator("./mydos", path), "./mydos");
    // A path to a file without the execute bit gives an empty result.
    EXPECT_EQ(FindDosEmulator(a + "/dosbox-staging", path), "");
    EXPECT_EQ(FindDosEmulator(b, path), "");  // a directory
    // An empty entry in the path stands for the current directory, and the result is spelled with
    // "./".
    EXPECT_EQ(FindDosEmulator("mydos", "/nowhere::"), "./mydos");  // an empty entry: this directory
}

// An MZ header with a zero pointer, followed by filler, so the file classifies as plain DOS.
const std::string DOS_EXE = MzHeader(0) + std::string(100, '\x90');
const std::string COM_IMAGE = "\xb4\x4c\xcd\x21";
// Building the std::string with an explicit length keeps the trailing zero byte.
const std::string ELF = std::string("\x7f" "ELF\x02\x01\x01\x00", 8);
// One byte over the 65280 a COM image may hold, and with no known header.
const std::string LARGE_UNKNOWN = std::string(65281, 'x');
const std::string TAIL_124 = std::string(123, 'x');  // with its space, 124 of the tail's 126

/// The plan for a file and its arguments: every argument for every kind, the DOS limits only as
/// the DOS refusal.
struct PlanCase {
    const char* what;
    std::string name;
    std::string bytes;
    std::vector<std::string> args;
    ProgramKind kind;
    // The DOS side's verdict, which is set for every kind of program.
    LaunchOutcome dos;
    std::string argument;    ///< for LAUNCH_ARGUMENT
    std::string dosCommand;  ///< when dos is LAUNCH_STARTS
};

class LaunchPlans : public ::testing::TestWithParam<PlanCase> {};

TEST_P(LaunchPlans, PassEveryArgumentAndKeepTheDosLimitsToDos) {
    const PlanCase& c = GetParam();
    // The file is never opened by name; only its bytes and the given arguments decide the plan.
    const LaunchPlan plan = PlanLaunch(c.name, FileOf(c.bytes), c.args);
    std::vector<std::string> argv{c.name};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // path and argv are the same for every kind: the name, then every argument unchanged.
    EXPECT_EQ(plan.path, c.name);
    EXPECT_EQ(plan.argv, argv);
    EXPECT_EQ(plan.kind, c.kind);
    EXPECT_EQ(plan.dos.outcome, c.dos);
    EXPECT_EQ(plan.dos.argument, c.argument);
    EXPECT_EQ(plan.dosCommand, c.dosCommand);
}

// arg1 to arg9 take five characters each with their separating space, and arg10 onwards six. So 25
// arguments need 45 + 96 = 141 characters, past the 126 of a DOS tail.
std::vector<std::string> Many(int count) {
    std::vector<std::string> args;
    for (int i = 1; i <= count; ++i) args.push_back("arg" + std::to_string(i));
    return args;
}

// A native program keeps every argument, while the DOS verdict still records why DOS would refuse
// them. A device name is reported before any argument problem. A dosCommand is built only when the
// DOS verdict is LAUNCH_STARTS, for unknown and Windows files too.
INSTANTIATE_TEST_SUITE_P(
    Cases, LaunchPlans,
    ::testing::Values(
        PlanCase{"dos_with_its_command_line", "GAME.EXE", DOS_EXE, {"one", "100%", TOKEN, "/NODR"}, PROGRAM_DOS,
                 LAUNCH_STARTS, "", "C:\\GAME.EXE one 100%% " + TOKEN + " /NODR"},
        PlanCase{"dos_tail_at_its_limit", "GAME.EXE", DOS_EXE, {TAIL_124, "x"}, PROGRAM_DOS, LAUNCH_STARTS, "",
                 "C:\\GAME.EXE " + TAIL_124 + " x"},
        PlanCase{"dos_tail_one_past_its_limit", "GAME.EXE", DOS_EXE, {TAIL_124, "xy"}, PROGRAM_DOS,
                 LAUNCH_LINE_TOO_LONG, "", ""},
        PlanCase{"dos_25_arguments", "GAME.EXE", DOS_EXE, Many(25), PROGRAM_DOS, LAUNCH_LINE_TOO_LONG, "", ""},
        PlanCase{"dos_empty_argument", "GAME.EXE", DOS_EXE, {"one", "", "three"}, PROGRAM_DOS, LAUNCH_ARGUMENT, "", ""},
        PlanCase{"dos_redirection", "GAME.EXE", DOS_EXE, {"a>b"}, PROGRAM_DOS, LAUNCH_ARGUMENT, "a>b", ""},
        PlanCase{"device_name_before_arguments", "con.exe", DOS_EXE, {"a>b"}, PROGRAM_DOS, LAUNCH_DEVICE_NAME, "", ""},
        PlanCase{"no_dos_command_names_it", "A;B.EXE", DOS_EXE, {}, PROGRAM_DOS, LAUNCH_NOT_RUN, "", ""},
        PlanCase{"native_gets_everything", "GAME.EXE", ELF, {"one", "", "three", std::string(5000, 'w')},
                 PROGRAM_NATIVE, LAUNCH_ARGUMENT, "", ""},
        PlanCase{"native_gets_25_arguments", "GAME.EXE", ELF, Many(25), PROGRAM_NATIVE, LAUNCH_LINE_TOO_LONG, "", ""},
        PlanCase{"unknown_format", "GAME.EXE", COM_IMAGE, {"a"}, PROGRAM_TRY_NATIVE, LAUNCH_STARTS, "", "C:\\GAME.EXE a"},
        PlanCase{"windows", "GAME.EXE", MZ_PE, {}, PROGRAM_WINDOWS, LAUNCH_STARTS, "", "C:\\GAME.EXE"}),
    [](const auto& param) { return std::string(param.param.what); });

/// The way each host takes a plan: a terminal before and after its system answered, a page with
/// and without a build of its own under the name.
struct DecideCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> args;
    LaunchHost host;
    // The errno from the system's exec attempt, 0 for none.
    int systemError;
    LaunchRoute route;
    LaunchOutcome failure;  ///< for ROUTE_NONE
};

class LaunchDecisions : public ::testing::TestWithParam<DecideCase> {};

TEST_P(LaunchDecisions, TakeTheHostsWayOrSayWhyNot) {
    const DecideCase& c = GetParam();
    // The same plan PlanLaunch builds, handed to one host with that host's system answer.
    const LaunchDecision d = DecideLaunch(PlanLaunch("GAME.EXE", FileOf(c.bytes), c.args), c.host, c.systemError);
    EXPECT_EQ(d.route, c.route);
    // The failure only carries meaning when no route was chosen.
    if (c.route == ROUTE_NONE) {
        EXPECT_EQ(d.failure.outcome, c.failure);
    }
}

// The first flag is set for the terminal; the second marks a page that has its own build of the
// program, as the cases below use them.
const LaunchHost TERMINAL{true, false};
const LaunchHost PAGE{false, false};
const LaunchHost PAGE_WITH_BUILD{false, true};

// On the terminal, native programs and unknown images go to the system first; an unknown image
// goes to DOS only after ENOEXEC or EACCES. DOS programs skip the system. In a page, an own build
// wins over any other verdict, and DOS programs and unknown images take the DOS route. Native
// programs, scripts and oversized images have no way there. DOS refusals apply alike on both
// hosts.
INSTANTIATE_TEST_SUITE_P(
    Cases, LaunchDecisions,
    ::testing::Values(
        DecideCase{"terminal_native", ELF, {"a>b"}, TERMINAL, 0, ROUTE_SYSTEM, LAUNCH_STARTS},
        DecideCase{"terminal_native_refused", ELF, {}, TERMINAL, EACCES, ROUTE_NONE, LAUNCH_NOT_RUN},
        DecideCase{"terminal_dos_never_tried_natively", DOS_EXE, {}, TERMINAL, 0, ROUTE_DOS, LAUNCH_STARTS},
        DecideCase{"terminal_dos_refused_argument", DOS_EXE, {"a|b"}, TERMINAL, 0, ROUTE_NONE, LAUNCH_ARGUMENT},
        DecideCase{"terminal_dos_line_too_long", DOS_EXE, Many(25), TERMINAL, 0, ROUTE_NONE, LAUNCH_LINE_TOO_LONG},
        DecideCase{"terminal_com_image_tried_first", COM_IMAGE, {}, TERMINAL, 0, ROUTE_SYSTEM, LAUNCH_STARTS},
        DecideCase{"terminal_com_image_unknown_format", COM_IMAGE, {}, TERMINAL, ENOEXEC, ROUTE_DOS, LAUNCH_STARTS},
        DecideCase{"terminal_com_image_not_executable", COM_IMAGE, {}, TERMINAL, EACCES, ROUTE_DOS, LAUNCH_STARTS},
        DecideCase{"terminal_com_image_busy", COM_IMAGE, {}, TERMINAL, ETXTBSY, ROUTE_NONE, LAUNCH_NOT_RUN},
        DecideCase{"terminal_com_image_bad_argument", COM_IMAGE, {""}, TERMINAL, ENOEXEC, ROUTE_NONE, LAUNCH_ARGUMENT},
        DecideCase{"terminal_too_large_for_com", LARGE_UNKNOWN, {}, TERMINAL, ENOEXEC, ROUTE_NONE, LAUNCH_NOT_RUN},
        DecideCase{"terminal_windows", MZ_PE, {}, TERMINAL, 0, ROUTE_NONE, LAUNCH_WINDOWS},
        DecideCase{"page_build_wins_over_linux", ELF, {"a>b"}, PAGE_WITH_BUILD, 0, ROUTE_OWN_BUILD, LAUNCH_STARTS},
        DecideCase{"page_build_wins_over_dos_refusal", DOS_EXE, {"a>b"}, PAGE_WITH_BUILD, 0, ROUTE_OWN_BUILD,
                   LAUNCH_STARTS},
        DecideCase{"page_dos", DOS_EXE, {"one"}, PAGE, 0, ROUTE_DOS, LAUNCH_STARTS},
        DecideCase{"page_unknown_format_is_a_com_image", COM_IMAGE, {}, PAGE, 0, ROUTE_DOS, LAUNCH_STARTS},
        DecideCase{"page_dos_refused_as_on_the_terminal", DOS_EXE, {"a>b"}, PAGE, 0, ROUTE_NONE, LAUNCH_ARGUMENT},
        DecideCase{"page_linux", ELF, {}, PAGE, 0, ROUTE_NONE, LAUNCH_NO_WAY},
        DecideCase{"page_script", "#!/bin/sh\n", {}, PAGE, 0, ROUTE_NONE, LAUNCH_NO_WAY},
        DecideCase{"page_too_large_for_com", LARGE_UNKNOWN, {}, PAGE, 0, ROUTE_NONE, LAUNCH_NO_WAY},
        DecideCase{"page_windows", MZ_PE, {}, PAGE, 0, ROUTE_NONE, LAUNCH_WINDOWS}),
    [](const auto& param) { return std::string(param.param.what); });

/// One exec the terminal asked for.
struct ExecCall {
    std::string path;
    std::vector<std::string> argv;
    bool usesTerminal;
    // The defaulted comparison lets whole call lists be compared with EXPECT_EQ.
    bool operator==(const ExecCall&) const = default;
};

/// The terminal's launch on an exec that records each call and fails with the next of errors.
struct TerminalRun {
    // Every exec the launch made, in order.
    std::vector<ExecCall> calls;
    LaunchFailure failure;
};

TerminalRun LaunchOnTerminal(const std::string& bytes, const std::vector<std::string>& args,
                             const TerminalLaunchEnv& env, int nativeError) {
    // The exec passed in returns nativeError for a start by the system and ENOENT for any other
    // start, so every emulator start fails here.
    TerminalRun run;
    run.failure = LaunchFromTerminal(PlanLaunch("GAME.EXE", FileOf(bytes), args), env,
                                     [&](const std::string& path, const std::vector<std::string>& argv, bool terminal) {
                                         run.calls.push_back({path, argv, terminal});
                                         return terminal ? nativeError : ENOENT;
                                     });
    return run;
}

class TerminalLaunch : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(mkdir("bin", 0755), 0);
        WriteExecutable("bin/dosbox");
        emulator = dir.path() + "/bin/dosbox";
        // No emulator is named, the search path holds only bin, and a display is present.
        env = TerminalLaunchEnv{"", dir.path() + "/bin", true};
    }
    TempDir dir;
    std::string emulator;
    TerminalLaunchEnv env;
};

TEST_F(TerminalLaunch, StartsANativeProgramByTheSystemWithEveryArgument) {
    TerminalRun run = LaunchOnTerminal(ELF, {"a>b", ""}, env, EACCES);
    // A refused native program is not retried in the emulator: there is one call, with every
    // argument as given.
    EXPECT_EQ(run.calls, (std::vector<ExecCall>{{"GAME.EXE", {"GAME.EXE", "a>b", ""}, true}}));
    EXPECT_EQ(run.failure.outcome, LAUNCH_NOT_RUN);
}

TEST_F(TerminalLaunch, RunsADosProgramInTheEmulatorWithoutTryingTheSystem) {
    TerminalRun run = LaunchOnTerminal(DOS_EXE, {"100%"}, env, 0);
    // The emulator is found on the search path and gets the DOS command; the system is never asked
    // to run an MZ program.
    EXPECT_EQ(run.calls, (std::vector<ExecCall>{{emulator, DosEmulatorArgv(emulator, "C:\\GAME.EXE 100%%"), false}}));
    // The emulator named by TEXTSHELL_DOS wins.
    WriteExecutable("mydos");
    env.emulatorNamed = "./mydos";
    run = LaunchOnTerminal(DOS_EXE, {}, env, 0);
    EXPECT_EQ(run.calls, (std::vector<ExecCall>{{"./mydos", DosEmulatorArgv("./mydos", "C:\\GAME.EXE"), false}}));
    EXPECT_EQ(run.failure.outcome, LAUNCH_NO_EMULATOR);  // found, yet the recorded exec refused it
}

TEST_F(TerminalLaunch, RunsAComImageInTheEmulatorOnlyOnceTheSystemRefusedIt) {
    for (int error : {ENOEXEC, EACCES}) {
        // The first call asks the system, and only its refusal leads to the emulator call.
        TerminalRun run = LaunchOnTerminal(COM_IMAGE, {"x"}, env, error);
        EXPECT_EQ(run.calls, (std::vector<ExecCall>{{"GAME.EXE", {"GAME.EXE", "x"}, true},
                                                    {emulator, DosEmulatorArgv(emulator, "C:\\GAME.EXE x"), false}}))
            << error;
    }
    // Any other refusal ends the launch after the first call.
    TerminalRun run = LaunchOnTerminal(COM_IMAGE, {}, env, ETXTBSY);
    EXPECT_EQ(run.calls.size(), 1u);
    EXPECT_EQ(run.failure.outcome, LAUNCH_NOT_RUN);
}

TEST_F(TerminalLaunch, NamesWhatTheEmulatorLacksAfterTheRefusalsOfAnyHost) {
    // This directory does not exist, so no emulator can be found.
    TerminalLaunchEnv none{"", dir.path() + "/none", true};
    EXPECT_EQ(LaunchOnTerminal(DOS_EXE, {}, none, 0).failure.outcome, LAUNCH_NO_EMULATOR);
    // A named emulator that cannot be found fails the same way; there is no fallback to the search
    // path, although it holds dosbox.
    EXPECT_EQ(LaunchOnTerminal(DOS_EXE, {}, TerminalLaunchEnv{"dosbox-none", env.searchPath, true}, 0).failure.outcome,
              LAUNCH_NO_EMULATOR);
    // An emulator that is present but has no display gives an outcome of its own.
    EXPECT_EQ(LaunchOnTerminal(DOS_EXE, {}, TerminalLaunchEnv{"", env.searchPath, false}, 0).failure.outcome,
              LAUNCH_NO_DISPLAY);
    // What would hold on any host comes first, whatever the machine lacks.
    TerminalRun run = LaunchOnTerminal(DOS_EXE, {"a\nDEL *.*"}, TerminalLaunchEnv{"", none.searchPath, false}, 0);
    EXPECT_EQ(run.failure.outcome, LAUNCH_ARGUMENT);
    EXPECT_EQ(run.failure.argument, "a\nDEL *.*");
    EXPECT_TRUE(run.calls.empty());
    // A Windows program is also reported ahead of the missing emulator.
    EXPECT_EQ(LaunchOnTerminal(MZ_NE, {}, none, 0).failure.outcome, LAUNCH_WINDOWS);
}

/// The shell's message for each way a launch fails, for the game (5) and the viewer (Esc).
struct FailureCase {
    const char* what;
    std::string program;                ///< the bytes of GAME.EXE and LOADSCN.EXE
    LaunchHost host;
    // The errno from the system's exec attempt on the host.
    int systemError;
    LaunchOutcome runner;               ///< how the host's DOS emulator fails
    std::vector<std::string> args;      ///< the shell's arguments
    std::string gameMessage;            ///< after 5
    std::string viewerMessage;          ///< after Esc; empty when the viewer starts
};

class LaunchFailures : public ::testing::TestWithParam<FailureCase> {
protected:
    void SetUp() override {
        HeadlessReset();
        WriteResourceSet("^CEMENU\r\n^EP\r\n");
    }
    void TearDown() override { HeadlessReset(); }

    RunEnd Run(const std::string& keys) {
        const FailureCase& c = GetParam();
        // Each run starts from a fresh machine with this case's host, system error and emulator
        // failure, and reads the files the test put there.
        HeadlessReset();
        HeadlessSetLaunchHost(c.host, c.systemError, c.runner);
        HeadlessScriptKeys(keys);
        return RunShell(c.args);
    }

    MemoryDir files;
};

TEST_P(LaunchFailures, EndTheRunWithTheirOwnMessage) {
    const FailureCase& c = GetParam();
    HeadlessPutFile("GAME.EXE", c.program);
    HeadlessPutFile("LOADSCN.EXE", c.program);
    // The key "5" starts the game.
    RunEnd end = Run("5");
    EXPECT_EQ(end.kind, RunEnd::EXITED);
    EXPECT_EQ(HeadlessStdout(), c.gameMessage);
    // Esc starts the viewer; when the viewer starts, the run ends by exec rather than by exit.
    end = Run("\x1b");
    if (c.viewerMessage.empty()) {
        EXPECT_EQ(end.kind, RunEnd::EXECED);
    } else {
        EXPECT_EQ(end.kind, RunEnd::EXITED);
        EXPECT_EQ(HeadlessStdout(), c.viewerMessage);
    }
}

const std::string NOT_FOUND_GAME = "SHELL ERROR : Couldn't find executable GAME.EXE\r\n";
const std::string NOT_FOUND_VIEWER = "SHELL ERROR : Couldn't find executable LOADSCN.EXE.\r\n";
// Host messages follow the program's name directly, so one suffix serves both programs.
const std::string NO_EMULATOR = " is a DOS program: install DOSBox, or name an emulator in TEXTSHELL_DOS.\r\n";
const std::string NO_DISPLAY = " needs DOSBox, and DOSBox needs a graphical display.\r\n";
const std::string WINDOWS = " is a Windows program.\r\n";
const std::string NOT_IN_PAGE = " cannot start in a web page: it is neither a DOS program nor built for the web.\r\n";
const std::string NOT_PUBLISHED = " is a DOS program, and this page was published without the DOS emulator.\r\n";

// Argument problems come from the shell's own arguments, which the viewer never gets, so the
// viewer still starts. Many(21) alone takes 117 characters, and the appended token and /NODR carry
// the game's tail past 126. An oversized image with no known header reads as not found. A line
// feed is shown as ^J.
INSTANTIATE_TEST_SUITE_P(
    Cases, LaunchFailures,
    ::testing::Values(
        FailureCase{"no_emulator", DOS_EXE, TERMINAL, 0, LAUNCH_NO_EMULATOR, {},
                    "SHELL ERROR : GAME.EXE" + NO_EMULATOR, "SHELL ERROR : LOADSCN.EXE" + NO_EMULATOR},
        FailureCase{"no_display", DOS_EXE, TERMINAL, 0, LAUNCH_NO_DISPLAY, {},
                    "SHELL ERROR : GAME.EXE" + NO_DISPLAY, "SHELL ERROR : LOADSCN.EXE" + NO_DISPLAY},
        FailureCase{"windows", MZ_PE, TERMINAL, 0, LAUNCH_STARTS, {},
                    "SHELL ERROR : GAME.EXE" + WINDOWS, "SHELL ERROR : LOADSCN.EXE" + WINDOWS},
        FailureCase{"redirection_in_an_argument", DOS_EXE, TERMINAL, 0, LAUNCH_STARTS, {"ok", "a>X.TXT"},
                    "SHELL ERROR : DOSBox cannot pass the argument \"a>X.TXT\" to GAME.EXE unchanged.\r\n", ""},
        FailureCase{"line_end_in_an_argument", DOS_EXE, TERMINAL, 0, LAUNCH_STARTS, {"a\nDEL *.*"},
                    "SHELL ERROR : DOSBox cannot pass the argument \"a^JDEL *.*\" to GAME.EXE unchanged.\r\n", ""},
        FailureCase{"empty_argument", DOS_EXE, TERMINAL, 0, LAUNCH_STARTS, {"one", "", "three"},
                    "SHELL ERROR : DOSBox cannot pass the argument \"\" to GAME.EXE unchanged.\r\n", ""},
        FailureCase{"arguments_past_the_dos_tail", DOS_EXE, TERMINAL, 0, LAUNCH_STARTS, Many(21),
                    "SHELL ERROR : The arguments for GAME.EXE do not fit in DOS's command line of 126 characters.\r\n",
                    ""},
        FailureCase{"com_image_too_large", LARGE_UNKNOWN, TERMINAL, ENOEXEC, LAUNCH_STARTS, {}, NOT_FOUND_GAME,
                    NOT_FOUND_VIEWER},
        FailureCase{"page_linux_program", ELF, PAGE, 0, LAUNCH_STARTS, {},
                    "SHELL ERROR : GAME.EXE" + NOT_IN_PAGE, "SHELL ERROR : LOADSCN.EXE" + NOT_IN_PAGE},
        FailureCase{"page_without_its_emulator", DOS_EXE, PAGE, 0, LAUNCH_EMULATOR_NOT_PUBLISHED, {},
                    "SHELL ERROR : GAME.EXE" + NOT_PUBLISHED, "SHELL ERROR : LOADSCN.EXE" + NOT_PUBLISHED}),
    [](const auto& param) { return std::string(param.param.what); });

class ShellLaunch : public ::testing::Test {
protected:
    void SetUp() override {
        HeadlessReset();
        WriteResourceSet("^CEMENU\r\n^EP\r\n");
    }
    void TearDown() override { HeadlessReset(); }
    MemoryDir files;
};

// The game always gets what the shell was given, then the shell's token and /NODR.
TEST_F(ShellLaunch, TheGameGetsEveryArgumentThenTheTokenAndNodr) {
    // An ELF file, so every argument reaches the system unchanged.
    HeadlessPutFile("GAME.EXE", ELF);
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"one", "", "three"}, Many(25), {std::string(5000, 'w')}, {}}) {
        HeadlessReset();
        HeadlessScriptKeys("5");
        RunEnd end = RunShell(args);
        // On failure, the shell's output is streamed to show why no exec happened.
        ASSERT_EQ(end.kind, RunEnd::EXECED) << HeadlessStdout();
        std::vector<std::string> argv{"GAME.EXE"};
        argv.insert(argv.end(), args.begin(), args.end());
        // The token and /NODR always come last, after the shell's arguments, even when there are
        // none.
        argv.insert(argv.end(), {TOKEN, "/NODR"});
        EXPECT_EQ(end.exec.argv, argv);
        EXPECT_EQ(end.exec.route, ROUTE_SYSTEM);
    }
}

TEST_F(ShellLaunch, ADosGameGetsItsCommandLineAndTheViewerItsFiles) {
    // The lower-case file is found, and its name is used as stored in the DOS command.
    HeadlessPutFile("game.exe", DOS_EXE);
    HeadlessPutFile("LOADSCN.EXE", DOS_EXE);
    HeadlessScriptKeys("5");
    RunEnd end = RunShell({"one", "100%"});
    ASSERT_EQ(end.kind, RunEnd::EXECED) << HeadlessStdout();
    EXPECT_EQ(end.exec.route, ROUTE_DOS);
    EXPECT_EQ(end.exec.dosCommand, "C:\\game.exe one 100%% " + TOKEN + " /NODR");
    HeadlessReset();
    HeadlessScriptKeys("\x1b");
    // The viewer's command line names its two files and leaves out the shell's arguments.
    end = RunShell({"one"});
    ASSERT_EQ(end.kind, RunEnd::EXECED) << HeadlessStdout();
    EXPECT_EQ(end.exec.dosCommand, "C:\\LOADSCN.EXE LAST.SHL ENDSCN.SCN");
}

TEST_F(ShellLaunch, AWindowsProgramIsFoundBeyondTheFirstChunkOfTheFile) {
    // The pointer leads to offset 70000, far past the header. The file is 70004 bytes with the
    // signature at its end, so classifying it needs a read at the pointer, not just the head.
    std::string pe = MzHeader(70000) + std::string(70000 - 64, '\0') + std::string("PE\0\0", 4);
    HeadlessPutFile("GAME.EXE", pe);
    HeadlessScriptKeys("5");
    RunShell({});
    EXPECT_EQ(HeadlessStdout(), "SHELL ERROR : GAME.EXE" + WINDOWS);
}

// DOS opens the device instead of the program: DOSBox would wait for ever or do nothing, after
// the shell has replaced itself. The name is refused before any hand-over.
TEST_F(ShellLaunch, AProgramNamedLikeADosDeviceIsRefusedBeforeTheHandOver) {
    for (const char* name : {"CON", "nul", "Prn", "AUX", "COM1", "COM5", "LPT1", "CLOCK$", "EMMXXXX0"}) {
        SCOPED_TRACE(name);
        // The game's name comes from NAME.SHL; the message gives it as written, with ".EXE"
        // appended.
        HeadlessPutFile("NAME.SHL", name);
        HeadlessPutFile(std::string(name) + ".EXE", DOS_EXE);
        HeadlessReset();
        HeadlessScriptKeys("5");
        RunEnd end = RunShell({});
        // The shell exits with its message instead of handing over.
        EXPECT_EQ(end.kind, RunEnd::EXITED);
        EXPECT_EQ(HeadlessStdout(),
                  "SHELL ERROR : " + std::string(name) + ".EXE is named like a DOS device, so DOS cannot run it.\r\n");
    }
    // A native program may have any name: the system opens no devices by name.
    HeadlessPutFile("NAME.SHL", "CON");
    // The same name with native bytes takes the system route.
    HeadlessPutFile("CON.EXE", ELF);
    HeadlessReset();
    HeadlessScriptKeys("5");
    EXPECT_EQ(RunShell({}).kind, RunEnd::EXECED);
}

TEST_F(ShellLaunch, AProgramNameThatNoDosCommandCanHoldIsNotRun) {
    HeadlessPutFile("NAME.SHL", "A;B");
    HeadlessPutFile("A;B.EXE", DOS_EXE);
    HeadlessScriptKeys("5");
    RunShell({});
    // A name that fails the DOS name check is reported as a program that cannot be found.
    EXPECT_EQ(HeadlessStdout(), "SHELL ERROR : Couldn't find executable A;B.EXE\r\n");
}

}  // namespace
