// The markup language of every text the shell shows or prints: runs of characters, LF line
// ends and two-letter codes after a caret with hexadecimal arguments. These are the reading
// rules that the screen presenter and the printer output share, written once.
//
// A text is a NUL-ended byte string in a writable buffer. None of these routines reads past the
// NUL, also when the text ends inside a code.
#pragma once

#include <cstdint>

constexpr uint8_t MARKUP_CARET = '^';  // every caret starts a code

/// The codes of the language. CODE_OTHER is any pair of letters that names none of them.
enum MarkupCode { CODE_TB, CODE_CE, CODE_BG, CODE_FG, CODE_EP, CODE_GX, CODE_GY, CODE_XX, CODE_OTHER };

/// Reads exactly count (1 or 3) characters at chars as hexadecimal digits, the first the most
/// significant. "0"-"9", "A"-"F" and "a"-"f" give their value; any other character gives 0 in
/// its place. Returns 0..15 for one character, 0..4095 for three. The caller makes sure the
/// characters are there (none of them the NUL) and steps past them itself.
uint16_t ReadHex(const uint8_t* chars, int count);

/// The code that the two letters at letters name, compared exactly, case included.
MarkupCode CodeOf(const uint8_t* letters);

/// Number of argument characters that follow the code's letters: 1 for TB, BG and FG, 3 for GX
/// and GY, 0 for every other code.
int CodeArgCount(MarkupCode code);

/// One code as read at a caret.
struct CodeRead {
    MarkupCode code;  ///< which code the letters name
    uint16_t arg;     ///< the argument's value (ReadHex), 0 for a code without one
    uint8_t* next;    ///< the character right after the letters and the argument characters
};

/// Reads the code whose caret is at caret: its letters and, for a code that has them, its
/// argument characters. Returns false, leaving out untouched, when the text's NUL stands among
/// those characters: the text ends inside the code.
bool ReadCode(uint8_t* caret, CodeRead* out);

/// The line-start flag's test at a caret: true when the caret is the text's first character
/// (textStart) or the character before it is LF. A reader that gets true sets its flag; it
/// never clears it here.
bool CaretStartsLine(const uint8_t* caret, const uint8_t* textStart);

/// The line-end rule, applied after every code once its arguments are consumed: with the
/// line-start flag set, a space followed by LF at p is skipped. Returns the new reading position.
uint8_t* SkipLineEnd(uint8_t* p, bool lineStart);

/// Width of a centred line, counted from p (the character right after ^CE) up to the first LF
/// or NUL. A code's caret and letters count nothing, nor do the argument characters of BG, FG,
/// GX and GY; the argument of TB counts as an ordinary character. Every other character counts
/// one. The measure does not stop at ^EP or ^XX.
int CentredWidth(const uint8_t* p);

/// Where a centred line of the given width starts, counted from the window's left edge:
/// (right - left + 1 - width) / 2, truncated toward zero. Negative when the line is wider than
/// the window.
int CentreOffset(int left, int right, int width);

/// Where a run that starts at cur, with the current column at col, ends on a line whose last
/// column is right.
struct RunScan {
    uint8_t* stop;  ///< the first character not in the run: a LF, caret or NUL, the break
                    ///< character (space or LF) or the first character past a cut at the edge
    int end;        ///< the column of the run's last character: the current column afterwards
    bool endsLine;  ///< the run stopped at a LF, so the line and any centring end with it
    bool atEdge;    ///< the run reached the right edge, so the line ends with it
};

/// Scans a run for output: its characters run from cur up to the first NUL, LF or caret, and
/// at most up to column right (each character takes the column after the one before; the
/// first goes to col + 1). A run that reaches the edge is broken at its last space or LF;
/// one without either is cut at the edge.
RunScan ScanRun(uint8_t* cur, int col, int right);

/// The line buffer of the screen presenter and the printer holds RUN_LIMIT bytes: a leading
/// space and at most RUN_LIMIT - 1 characters of a run. A longer run ends the program.
constexpr int RUN_LIMIT = 150;

/// Where a reader stands in its text and line: what the screen presenter and the printer both
/// keep between runs and codes.
struct LinePosition {
    uint8_t* cur;    ///< reading position
    int col;         ///< the cell before the next run's first character; while centring,
                     ///< counted from the window's left edge
    bool centring;   ///< set by ^CE, cleared when a run ends at LF
    bool lineStart;  ///< the line-start flag
};

/// ^CE, with at.cur right after its letters: a line that fits the window (left, right) starts
/// centring from the offset of its width. A line wider than the window would start left of it
/// and wrap far to the right; it is laid out as an ordinary line from the current column.
void CentreLine(LinePosition& at, int left, int right);

/// The run at a reading position, as the next output takes it.
struct Run {
    const uint8_t* start;  ///< its first character
    int length;            ///< characters in it
    int column;            ///< the cell before its first character, the centring offset added
    RunScan scan;          ///< where it ends
};

/// Takes the run at at.cur in the window (left, right) and clears the line-start flag. Returns
/// false when a window without a column right of its left edge leaves it empty at the start of
/// a line: every further run would be empty too, so the reader ends as at the text's end. A
/// run of RUN_LIMIT characters or more ends the program through ShellError.
bool NextRun(LinePosition& at, int left, int right, Run* run);

/// Moves past a run that has been put out: the column to its end, the reading position past
/// the break character (a space or LF, only that one), the centring off when it ended at LF.
/// Returns true when the line ends with it, which puts the column back at left; a run that
/// stopped right before a code leaves the line open.
bool PassRun(LinePosition& at, const Run& run, int left);
