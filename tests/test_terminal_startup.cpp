// The terminal binding's start and end on a pseudo-terminal whose other side the test plays:
// the window-size request and its undo, the colour question and its answers, keys typed
// meanwhile, and the first frame replayed through a model of the terminal. The program is
// the terminal probe, on the real terminal binding.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "support.h"

#include "ansi_term.h"

namespace {

constexpr int WAIT_MS = 10000;  // generous: the machine may be busy

int64_t NowMs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

/// How the probe runs beyond its terminal.
struct ProbeOptions {
    std::vector<std::string> args;  ///< the probe's arguments
    /// Run as a job of a job-control shell runs: in a process group of its own, in the
    /// foreground, below a parent of the same session (the pseudo-terminal's session leader),
    /// so that Ctrl+Z stops it (a session leader's own group would be orphaned, and not stop).
    bool asJob = false;
};

// The probe on a pseudo-terminal of cols x rows, with TERM and COLORTERM as given
// (nullptr: not set); everything it writes is collected in `out`.
class Probe {
public:
    Probe(int cols, int rows, const char* term, const char* colorterm, const ProbeOptions& options = {}) {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(cols);
        size.ws_row = static_cast<unsigned short>(rows);
        std::vector<const char*> argv{TEXTSHELL_PROBE};
        for (const auto& arg : options.args) argv.push_back(arg.c_str());
        argv.push_back(nullptr);
        pid_ = forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            setenv("LC_ALL", "C.UTF-8", 1);
            for (auto [name, value] : {std::pair{"TERM", term}, std::pair{"COLORTERM", colorterm}}) {
                if (value != nullptr) {
                    setenv(name, value, 1);
                } else {
                    unsetenv(name);
                }
            }
            if (options.asJob) RunAsJob(argv);
            execv(TEXTSHELL_PROBE, const_cast<char* const*>(argv.data()));
            _exit(127);
        }
    }
    ~Probe() {
        if (pid_ > 0 && status_ < 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
    }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    bool Started() const { return pid_ > 0 && master_ >= 0; }

    // Reads until `what` appears in the output at `from` or later; its position, or npos.
    size_t ReadUntil(const std::string& what, size_t from = 0) {
        const int64_t deadline = NowMs() + WAIT_MS;
        for (;;) {
            size_t at = out.find(what, from);
            if (at != std::string::npos) return at;
            if (!ReadSome(deadline)) return std::string::npos;
        }
    }

    void Send(const std::string& bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }

    void Resize(int cols, int rows) {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(cols);
        size.ws_row = static_cast<unsigned short>(rows);
        ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &size), 0);
    }

    void Signal(int sig) { kill(pid_, sig); }

    /// Signals the terminal's foreground process group (the probe, also when run as a job).
    void SignalForeground(int sig) { kill(-tcgetpgrp(master_), sig); }

    /// Waits until the probe, run as a job, has stopped (its state in /proc is "T"); false
    /// when it does not within the wait.
    bool WaitStopped() {
        const std::string stat = "/proc/" + std::to_string(tcgetpgrp(master_)) + "/stat";
        const int64_t deadline = NowMs() + WAIT_MS;
        while (NowMs() < deadline) {
            const std::string text = ReadFile(stat);
            const size_t name = text.rfind(')');  // the state follows the command's name
            if (name != std::string::npos && name + 2 < text.size() && text[name + 2] == 'T') return true;
            usleep(5000);
        }
        return false;
    }

    // Reads everything until the probe ends; its wait status.
    int Finish() {
        const int64_t deadline = NowMs() + WAIT_MS;
        while (ReadSome(deadline)) {
        }
        int status = -1;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (NowMs() > deadline) {
                ADD_FAILURE() << "the probe did not end";
                kill(pid_, SIGKILL);
            }
            usleep(10000);
        }
        status_ = status;
        return status_;
    }

    std::string out;

private:
    // In the child that leads the terminal's session: the probe in a process group of its own
    // in the foreground; this process waits for it and ends as it ends.
    [[noreturn]] static void RunAsJob(const std::vector<const char*>& argv) {
        pid_t job = fork();
        if (job == 0) {
            setpgid(0, 0);
            signal(SIGTTOU, SIG_IGN);  // taking the foreground from the background
            tcsetpgrp(STDIN_FILENO, getpid());
            signal(SIGTTOU, SIG_DFL);
            execv(TEXTSHELL_PROBE, const_cast<char* const*>(argv.data()));
            _exit(127);
        }
        setpgid(job, job);
        int status = 0;
        while (waitpid(job, &status, 0) < 0 && errno == EINTR) {
        }
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }

    // Reads what is there within the deadline; false at the end of the output or the deadline.
    bool ReadSome(int64_t deadline) {
        const int64_t left = deadline - NowMs();
        if (left <= 0) return false;
        pollfd p{master_, POLLIN, 0};
        int ready = poll(&p, 1, static_cast<int>(left));
        if (ready < 0) return errno == EINTR;
        if (ready == 0) return false;
        char buf[4096];
        ssize_t n = read(master_, buf, sizeof buf);
        if (n <= 0) return n < 0 && errno == EINTR;  // EIO: the probe closed its side
        out.append(buf, static_cast<size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int master_ = -1;
    int status_ = -1;
};

constexpr char FRAME_END[] = "\x1b[?7h";  // autowrap back on: the end of every frame
// How a full redraw begins: the terminal cleared, row 1 by EL and the rest by ED from row 2.
constexpr char FULL_CLEAR[] = "\x1b[H\x1b[K\x1b[2H\x1b[J";

// True when one of the SGR sequences in out sets the parameters `sgr` together ("44",
// "48;2;0;0;170").
bool SetsColour(const std::string& out, const std::string& sgr) {
    for (size_t at = out.find("\x1b["); at != std::string::npos; at = out.find("\x1b[", at + 1)) {
        size_t end = out.find_first_not_of("0123456789;", at + 2);
        if (end == std::string::npos || out[end] != 'm') continue;
        if ((";" + out.substr(at + 2, end - at - 2) + ";").find(";" + sgr + ";") != std::string::npos) return true;
    }
    return false;
}

struct ResizeCase {
    const char* what;
    int cols, rows;
    bool requested;     ///< the probe asks for 25 rows
    bool honoured;      ///< the test's terminal resizes as asked
    int userCols;       ///< > 0: then the user gives the window this width and 30 rows
    bool byTerminate;   ///< ended by SIGTERM rather than its key
    bool undone;        ///< the end asks for the old size again
};

TEST(TerminalStartup, TheMissingRowIsAskedForAndGivenBackOnlyIfItCame) {
    const ResizeCase cases[] = {
        {"80x24, resized, ended by its key", 80, 24, true, true, 0, false, true},
        {"80x24, resized, ended by a signal", 80, 24, true, true, 0, true, true},
        {"100x24, resized", 100, 24, true, true, 0, false, true},
        {"80x24, the request ignored", 80, 24, true, false, 0, false, false},
        {"80x24, the request ignored, a signal", 80, 24, true, false, 0, true, false},
        {"resized, then resized again by the user", 80, 24, true, true, 90, false, false},
        {"80x25 asks nothing", 80, 25, false, false, 0, false, false},
        {"80x23 is too small to ask", 80, 23, false, false, 0, true, false},  // keys wait there
        {"79x24 is too narrow to ask", 79, 24, false, false, 0, true, false},
    };
    for (const ResizeCase& c : cases) {
        SCOPED_TRACE(c.what);
        Probe probe(c.cols, c.rows, "xterm-256color", "truecolor");
        ASSERT_TRUE(probe.Started());
        const std::string request = "\x1b[8;25;" + std::to_string(c.cols) + "t";
        const std::string undo = "\x1b[8;24;" + std::to_string(c.cols) + "t";
        // The probe's screen, or on a terminal too small the notice instead.
        const bool small = c.rows < 24 || c.cols < 80;
        size_t first = small ? probe.ReadUntil("too small") : probe.ReadUntil(FRAME_END, probe.ReadUntil("TERMINAL PROBE"));
        ASSERT_NE(first, std::string::npos) << "nothing shown";
        EXPECT_EQ(probe.out.find(request) != std::string::npos, c.requested);
        if (c.requested) {
            EXPECT_LT(probe.out.find(request), first);  // before the first frame
        }
        if (c.honoured) {
            probe.Resize(c.cols, 25);
            // The window as asked: the frame is drawn again in full.
            ASSERT_NE(probe.ReadUntil(FULL_CLEAR, first), std::string::npos);
            ASSERT_NE(probe.ReadUntil(FRAME_END, probe.out.rfind(FULL_CLEAR)), std::string::npos);
        }
        if (c.userCols > 0) {
            probe.Resize(c.userCols, 30);
            size_t clear = probe.ReadUntil(FULL_CLEAR, probe.out.rfind(FRAME_END) + 1);
            ASSERT_NE(clear, std::string::npos);
            ASSERT_NE(probe.ReadUntil(FRAME_END, clear), std::string::npos);
        }
        const size_t beforeEnd = probe.out.size();
        if (c.byTerminate) {
            probe.Signal(SIGTERM);
        } else {
            probe.Send("q");
        }
        int status = probe.Finish();
        if (c.byTerminate) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        const std::string ending = probe.out.substr(beforeEnd);
        EXPECT_EQ(ending.find(undo) != std::string::npos, c.undone) << testing::PrintToString(ending);
        EXPECT_EQ(probe.out.find("\x1b[8;24;"), c.undone ? beforeEnd + ending.find(undo) : std::string::npos);
    }
}

// Ctrl+Z puts the window back to 24 rows (the stop's restore); fg asks for the missing row
// again only when the window is still as the stop left it. A size the user gave it while the
// shell was stopped is theirs: not asked away, and not undone at the end.
TEST(TerminalStartup, AfterAStopTheWindowsSizeIsMeasuredBeforeItIsAskedFor) {
    const struct {
        const char* what;
        int userCols, userRows;  ///< the user's resize while stopped; 0: none
        bool askedAgain;
    } cases[] = {
        {"stopped and continued", 0, 0, true},
        {"resized to 100x40 while stopped", 100, 40, false},
        {"resized to 90x25 while stopped", 90, 25, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Probe probe(80, 24, "xterm-256color", "truecolor", ProbeOptions{{}, true});
        ASSERT_TRUE(probe.Started());
        const std::string request = "\x1b[8;25;80t";
        const std::string undo = "\x1b[8;24;80t";
        ASSERT_NE(probe.ReadUntil(FRAME_END, probe.ReadUntil("TERMINAL PROBE")), std::string::npos);
        probe.Resize(80, 25);  // this terminal does as asked
        ASSERT_NE(probe.ReadUntil(FULL_CLEAR, probe.out.rfind(FRAME_END)), std::string::npos);
        ASSERT_NE(probe.ReadUntil(FRAME_END, probe.out.rfind(FULL_CLEAR)), std::string::npos);

        const size_t beforeStop = probe.out.size();
        probe.Send("\x1a");  // Ctrl+Z
        const size_t stopUndo = probe.ReadUntil(undo, beforeStop);
        ASSERT_NE(stopUndo, std::string::npos) << "the stop left the window grown";
        ASSERT_TRUE(probe.WaitStopped());  // a continue sent sooner would come before the stop
        probe.Resize(80, 24);
        if (c.userCols > 0) probe.Resize(c.userCols, c.userRows);
        const size_t resumed = probe.out.size();
        probe.SignalForeground(SIGCONT);  // fg
        // The request, when it is made, comes before the frame drawn in full after the resume.
        const size_t frame = probe.ReadUntil(FRAME_END, probe.ReadUntil(FULL_CLEAR, resumed));
        ASSERT_NE(frame, std::string::npos);
        EXPECT_EQ(probe.out.substr(resumed, frame - resumed).find(request) != std::string::npos, c.askedAgain)
            << testing::PrintToString(probe.out.substr(resumed));
        if (c.askedAgain) {
            probe.Resize(80, 25);
            ASSERT_NE(probe.ReadUntil(FRAME_END, probe.ReadUntil(FULL_CLEAR, probe.out.find(request, resumed))),
                      std::string::npos);
        }
        const size_t beforeEnd = probe.out.size();
        probe.Send("q");
        EXPECT_TRUE(WIFEXITED(probe.Finish()));
        EXPECT_EQ(probe.out.find(undo, beforeEnd) != std::string::npos, c.askedAgain)
            << testing::PrintToString(probe.out.substr(beforeEnd));
        EXPECT_EQ(probe.out.find(request, resumed) != std::string::npos, c.askedAgain) << "asked later";
    }
}

// The DOS emulator takes over below the frame and leaves the window as the shell had it: the
// window's undo is not sent before it starts.
TEST(TerminalStartup, AHandOverToTheEmulatorLeavesTheGrownWindow) {
    Probe probe(80, 24, "xterm-256color", "truecolor", ProbeOptions{{"--exec-emulator", "/bin/true"}});
    ASSERT_TRUE(probe.Started());
    ASSERT_NE(probe.ReadUntil(FRAME_END, probe.ReadUntil("TERMINAL PROBE")), std::string::npos);
    probe.Resize(80, 25);
    ASSERT_NE(probe.ReadUntil(FRAME_END, probe.ReadUntil(FULL_CLEAR, probe.out.rfind(FRAME_END))), std::string::npos);
    const size_t before = probe.out.size();
    probe.Send("x");
    int status = probe.Finish();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_NE(probe.out.find("\x1b[?25h", before), std::string::npos) << "not handed over";
    EXPECT_EQ(probe.out.find("\x1b[8;24;"), std::string::npos) << testing::PrintToString(probe.out.substr(before));
}

struct ColourCase {
    const char* what;
    const char* term;
    const char* colorterm;
    bool asked;           ///< the probe asks whether 24-bit colour shows
    const char* answer;   ///< what the test's terminal answers (nullptr: nothing)
    const char* blueBackground;  ///< how the first frame sets the probe's blue background
};

TEST(TerminalStartup, TheColoursFollowTheTerminalsAnswers) {
    const ColourCase cases[] = {
        {"xterm reads the colour back", "xterm", nullptr, true, "\x1bP1$r0;48:2::1:2:3m\x1b\\\x1b[?64;1;2c", "48;2;0;0;170"},
        {"xterm without 24-bit colour", "xterm", nullptr, true, "\x1bP1$r0;48;5;16m\x1b\\\x1b[?64;1;2c", "44"},
        {"no report, only attributes", "xterm", nullptr, true, "\x1b[?62c", "44"},
        {"no answer at all", "xterm", nullptr, true, nullptr, "44"},
        {"256 colours by terminfo", "xterm-256color", nullptr, true, "\x1b[?62c", "48;5;19"},
        {"announced: nothing asked", "xterm", "truecolor", false, nullptr, "48;2;0;0;170"},
        {"the Linux console: nothing asked", "linux", nullptr, false, nullptr, "44"},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.what);
        Probe probe(80, 25, c.term, c.colorterm);
        ASSERT_TRUE(probe.Started());
        if (c.asked) {
            ASSERT_NE(probe.ReadUntil("\x1b[c"), std::string::npos);
            if (c.answer != nullptr) probe.Send(c.answer);
        }
        // The probe's own screen: blue, with its name on row 1.
        size_t frame = probe.ReadUntil(FRAME_END, probe.ReadUntil("TERMINAL PROBE"));
        ASSERT_NE(frame, std::string::npos);
        EXPECT_EQ(probe.out.find("\x1bP$qm") != std::string::npos, c.asked);
        EXPECT_TRUE(SetsColour(probe.out.substr(0, frame), c.blueBackground));
        probe.Send("q");
        probe.Finish();
    }
}

TEST(TerminalStartup, KeysTypedDuringTheQuestionReachTheProgram) {
    TempDir dir;
    const std::string keysFile = dir.path() + "/keys";
    Probe probe(80, 25, "xterm", nullptr, ProbeOptions{{"--log", keysFile}});
    ASSERT_TRUE(probe.Started());
    ASSERT_NE(probe.ReadUntil("\x1b[c"), std::string::npos);
    // Keys, the replies, then more keys, all at once.
    probe.Send("ab\x1bP1$r0;48:2::1:2:3m\x1b\\\x1b[?64;1;2c" "7");
    probe.Send("q");
    probe.Finish();
    // Nothing of the replies came through as keys ('1' 49, '$' 36, 'r' 114 would show).
    EXPECT_EQ(ReadFile(keysFile), "keys: 97 98 55 113\n");
}


// What of the probe's output a screen shows: the start-up question (DCS, the device
// attributes), the window-size request and the keyboard's modes are left out, since the
// model of the terminal knows only what frames are made of.
std::string ScreenBytes(const std::string& out) {
    std::string kept;
    size_t i = 0;
    while (i < out.size()) {
        if (out[i] != '\x1b' || i + 1 >= out.size()) {
            kept += out[i++];
            continue;
        }
        const char kind = out[i + 1];
        if (kind == 'P') {  // DCS ... ST
            const size_t end = out.find("\x1b\\", i + 2);
            i = end == std::string::npos ? out.size() : end + 2;
        } else if (kind == '=' || kind == '>') {
            i += 2;
        } else if (kind == '[') {
            size_t end = i + 2;
            while (end < out.size() && !(out[end] >= 0x40 && out[end] <= 0x7E)) ++end;
            const std::string params = out.substr(i + 2, end - i - 2);
            const char final = end < out.size() ? out[end] : '\0';
            const bool screenMode = params == "?7" || params == "?25";
            const bool other = (params[0] == '?' && !screenMode) || final == 'c' || final == 't';
            if (!other) kept += out.substr(i, end + 1 - i);
            i = end + 1;
        } else {
            kept += out[i++];
        }
    }
    return kept;
}

TEST(TerminalReplay, BlankCellsKeepTheirBackgroundWithAndWithoutBackgroundColourErase) {
    // The probe's first frame, replayed through a terminal that erases with the background
    // (bce) or with its default one. Where the entry promises bce the frame may rely on it;
    // where it does not, it must show the same on both kinds of terminal.
    struct Case {
        const char* term;
        bool bce;          ///< the entry promises it
        int blue, grey;    ///< the palette entries that show the PC's blue and light grey
    } cases[] = {
        {"xterm-256color", true, 19, 248}, {"st-256color", true, 19, 248}, {"linux", true, 4, 7},
        {"screen", false, 4, 7},           {"tmux-256color", false, 19, 248}, {"kitty", false, 19, 248},
        {"vt100", false, 4, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        Probe probe(80, 25, c.term, nullptr);
        ASSERT_TRUE(probe.Started());
        const size_t frame = probe.ReadUntil(FRAME_END, probe.ReadUntil("A window of light grey"));
        ASSERT_NE(frame, std::string::npos);
        const std::string bytes = ScreenBytes(probe.out.substr(0, frame + sizeof FRAME_END - 1));
        // The display takes the entry's word: its blank runs are erased (ECH) exactly where
        // bce is promised, and written as spaces elsewhere.
        static const std::regex ERASE("\x1b\\[[0-9]+X");
        EXPECT_EQ(std::regex_search(bytes, ERASE), c.bce);
        for (bool erasesWithBackground : {true, false}) {
            if (c.bce && !erasesWithBackground) continue;  // not a terminal of this type
            SCOPED_TRACE(erasesWithBackground ? "terminal with bce" : "terminal without bce");
            ansi_term::AnsiTerm term(80, 25, erasesWithBackground);
            term.Feed(bytes);
            int wrong = 0;
            for (int y = 1; y <= 25; ++y) {
                for (int x = 1; x <= 80; ++x) {
                    const bool window = y >= 10 && y <= 20 && x >= 5 && x <= 75;
                    const int bg = term.At(x, y).bg;
                    if (bg != (window ? c.grey : c.blue) && ++wrong <= 3) {
                        ADD_FAILURE() << "cell " << x << "," << y << ": background " << bg;
                    }
                }
            }
            EXPECT_EQ(wrong, 0);
            std::string text;
            for (int x = 8; x <= 29; ++x) text += static_cast<char>(term.At(x, 12).glyph);
            EXPECT_EQ(text, "A window of light grey");
            EXPECT_EQ(term.scrollback, 0);
        }
        probe.Send("q");
        probe.Finish();
    }
}

/// The probe at 80x25 as xterm without COLORTERM, so that it asks the colour question; it
/// writes the keys it got to a file after each one.
class LateReplies : public ::testing::Test {
protected:
    /// Starts the probe and waits for its question.
    Probe& Start() {
        probe_ = std::make_unique<Probe>(80, 25, "xterm", nullptr, ProbeOptions{{"--log", keysFile}});
        EXPECT_TRUE(probe_->Started());
        EXPECT_NE(probe_->ReadUntil("\x1b[c"), std::string::npos) << "no question asked";
        return *probe_;
    }
    /// Waits for the first frame: the start-up's wait is over.
    void WaitForTheScreen() {
        ASSERT_NE(probe_->ReadUntil(FRAME_END, probe_->ReadUntil("TERMINAL PROBE")), std::string::npos);
    }
    /// Ends the probe with "q"; the keys it got, as row 3 lists them.
    std::string Keys() {
        probe_->Send("q");
        probe_->Finish();
        std::string keys = ReadFile(keysFile);
        std::remove(keysFile.c_str());
        // The log's line is "keys:" and the list, as row 3 shows it.
        if (keys.rfind("keys:", 0) == 0) keys.erase(0, 5);
        if (!keys.empty() && keys.back() == '\n') keys.pop_back();
        return keys;
    }
    TempDir dir;
    const std::string keysFile = dir.path() + "/keys";
    std::unique_ptr<Probe> probe_;
};

// The colour read back and the device attributes, as xterm answers.
const std::string REPLY = "\x1bP1$r0;48:2::1:2:3m\x1b\\\x1b[?64;1;2c";

// A slow link delivers the replies after start-up's wait, cut across reads: what came of a
// reply during the wait and the rest after it, once the screen is up, are never keys; the key
// after them is. (The reader's own tests cut at every byte and move its clock past the Esc
// wait; here the real keyboard is driven, with no sleep: only a machine stalled for the whole
// late-reply time would turn the rest into keys.)
TEST_F(LateReplies, TheRestOfAReplyAfterTheWaitIsNeverAKey) {
    for (size_t cut : {size_t{1}, REPLY.find("$r"), REPLY.find("\x1b[?")}) {
        SCOPED_TRACE(testing::PrintToString(REPLY.substr(0, cut)) + " | " + testing::PrintToString(REPLY.substr(cut)));
        Probe& probe = Start();
        probe.Send(REPLY.substr(0, cut));
        WaitForTheScreen();
        probe.Send(REPLY.substr(cut) + "z");
        EXPECT_EQ(Keys(), " 122 113");
    }
}

// Keys typed while a reply is still owed reach the program as the keys they are: an arrow key
// at once, Alt with a letter as that; the reply after them is no key.
TEST_F(LateReplies, KeysTypedWhileAReplyIsOwedAreKeys) {
    Probe& probe = Start();
    WaitForTheScreen();
    probe.Send("\x1b[A");
    ASSERT_NE(probe.ReadUntil("0:72"), std::string::npos) << "the arrow key waited for the reply";
    probe.Send("\x1b" "y" + REPLY);
    EXPECT_EQ(Keys(), " 0:72 0:21 113");
}

}  // namespace
