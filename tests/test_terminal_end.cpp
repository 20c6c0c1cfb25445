// The terminal binding's pure pieces at the end of a run: where the prompt starts, and the
// system seam under the signal handlers.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "machine/console.h"
#include "machine/pc.h"
#include "machine/terminal/ending.h"
#include "machine/terminal/os_seam.h"

namespace {

// Builds a screen whose every cell is a space with attribute byte 0x07, so only text a case puts
// there counts as non-blank; the cursor starts at column 1, row 1.
PcScreen BlankScreen() {
    PcScreen screen{};
    // Each cell takes two bytes, the character and then its attribute, so i steps by 2 through
    // SCREEN_BYTES.
    for (int i = 0; i < SCREEN_BYTES; i += 2) {
        screen.cells[i] = ' ';
        screen.cells[i + 1] = 0x07;
    }
    screen.cursorX = 1;
    screen.cursorY = 1;
    return screen;
}

void Put(PcScreen& screen, int x, int y, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        // Coordinates are 1-based and only character bytes are written: for x=1, y=2 the first
        // byte goes to ((1*SCREEN_COLS)+0)*2.
        screen.cells[((y - 1) * SCREEN_COLS + x - 1 + static_cast<int>(i)) * 2] = static_cast<uint8_t>(text[i]);
    }
}

// Each case puts text on row 1, places the cursor and says whether the prompt needs a fresh line
// when the terminal shows rows top to top+rows-1.
TEST(EndFreshLine, OnlyWhenThePromptWouldJoinALineOrStandOnARowNotShown) {
    struct Case {
        const char* what;
        const char* text;  ///< on row 1 from column 1
        int cursorX, cursorY;
        int top, rows;     ///< the screen rows the terminal shows
        bool freshLine;
    };
    // "Can't get memory!" is 17 characters, so cursor column 18 on row 1 would put the prompt on
    // the message's own line, and column 1 on that row would put it over the message: both need a
    // fresh line.
    const Case cases[] = {
        {"message_with_line_end", "SHELL ERROR : Can't load file BKGND.SHL.", 1, 2, 1, 25, false},
        {"message_without_line_end", "Can't get memory!", 18, 1, 1, 25, true},
        {"message_ending_in_cr", "Can't get memory!", 1, 1, 1, 25, true},
        {"cleared_screen", "", 1, 1, 1, 25, false},
        {"blank_row_but_not_column_1", "", 10, 5, 1, 25, true},
        {"text_only_right_of_the_cursor", "", 1, 1, 1, 25, false},
        {"last_row_with_text", "", 5, 25, 1, 25, true},
        // 24 rows: the end screen's viewer leaves the cursor on row 25, blank, below the
        // farewell line on row 24; shown are rows 1 to 24 (row 25 is blank, row 1 is not).
        {"24_rows_cursor_below_the_shown_rows", "The end", 1, 25, 1, 24, true},
        {"24_rows_cursor_on_a_shown_blank_row", "", 1, 25, 2, 24, false},
        {"24_rows_cursor_above_the_shown_rows", "", 1, 1, 2, 24, true},
        {"24_rows_message_with_line_end", "SHELL ERROR : Can't load file BKGND.SHL.", 1, 2, 1, 24, false},
    };
    for (const Case& c : cases) {
        // A new blank screen for each case keeps text from an earlier case out of the next one.
        PcScreen screen = BlankScreen();
        Put(screen, 1, 1, c.text);
        screen.cursorX = c.cursorX;
        screen.cursorY = c.cursorY;
        EXPECT_EQ(EndNeedsFreshLine(screen, c.top, c.rows), c.freshLine) << c.what;
    }
}

TEST(EndFreshLine, NulAndByte255AreBlank) {
    PcScreen screen = BlankScreen();
    // Character bytes 0 and 255 count as blank, the same as a space.
    screen.cells[0] = 0;
    screen.cells[2] = 255;
    EXPECT_FALSE(EndNeedsFreshLine(screen, 1, 25));
    // Byte 158 is the character byte of column 80 on row 1, the cursor's row, so text at the far
    // right still needs a fresh line.
    screen.cells[158] = 0xDB;  // a block in column 80
    EXPECT_TRUE(EndNeedsFreshLine(screen, 1, 25));
}

TEST(SystemSeam, WakePipeIsNonBlockingAndClosedOnExec) {
    int fds[2];
    ASSERT_TRUE(OsOpenWakePipe(fds)) << std::strerror(errno);
    for (int fd : fds) {
        // Both ends need O_NONBLOCK and FD_CLOEXEC; a second read on the emptied pipe must return
        // -1 with EAGAIN.
        EXPECT_TRUE(fcntl(fd, F_GETFL) & O_NONBLOCK) << fd;
        EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC) << fd;
    }
    char b = 'x';
    EXPECT_EQ(write(fds[1], &b, 1), 1);
    EXPECT_EQ(read(fds[0], &b, 1), 1);
    EXPECT_EQ(read(fds[0], &b, 1), -1);  // empty: does not block
    EXPECT_EQ(errno, EAGAIN);
    close(fds[0]);
    close(fds[1]);
}

TEST(SystemSeam, FaultsToldFromSentSignals) {
    struct Case {
        const char* what;
        int code;
        bool fault;
    };
    const Case cases[] = {
        {"kill", SI_USER, false},       {"sigqueue", SI_QUEUE, false}, {"timer", SI_TIMER, false},
        {"segv_maperr", SEGV_MAPERR, true}, {"segv_accerr", SEGV_ACCERR, true},
        {"fpe_intdiv", FPE_INTDIV, true},   {"bus_adrerr", BUS_ADRERR, true}, {"ill_illopc", ILL_ILLOPC, true},
#ifdef SI_TKILL
        {"tkill", SI_TKILL, false},
#endif
#ifdef TEXTSHELL_OS_LINUX
        {"kernel", SI_KERNEL, false},  // Linux's own code for a signal the kernel sent
#endif
    };
    // Only si_code is set: codes a process or the kernel sends count as sent signals, and the
    // fault codes of SIGSEGV, SIGFPE, SIGBUS and SIGILL count as faults.
    for (const Case& c : cases) {
        siginfo_t info{};
        info.si_code = c.code;
        EXPECT_EQ(OsSignalFromFault(&info), c.fault) << c.what;
    }
    // A null siginfo counts as no fault.
    EXPECT_FALSE(OsSignalFromFault(nullptr));
}

TEST(SystemSeam, SignalLimitCoversEverySignal) {
    EXPECT_GT(SIGNAL_LIMIT, SIGTERM);
    EXPECT_GT(SIGNAL_LIMIT, SIGSYS);
#ifdef SIGRTMAX
    EXPECT_GT(SIGNAL_LIMIT, SIGRTMAX);
#endif
    // The list ends at a 0 entry, and every signal before that entry must be below SIGNAL_LIMIT.
    for (const int* sig = OS_EXTRA_ENDING_SIGNALS; *sig != 0; ++sig) EXPECT_LT(*sig, SIGNAL_LIMIT);
}

}  // namespace
