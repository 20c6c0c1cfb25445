// The printer output: runs placed in a line buffer by the screen's wrapping and centring rules,
// lines printed as they complete, page ends turned into separator lines and form feeds.
#include "present/text_printer.h"

#include <algorithm>
#include <cstring>

#include "machine/console.h"
#include "machine/printer.h"
#include "present/markup.h"

namespace {

constexpr int FORM_FEED = 12;
constexpr int GO_ON = -1;  // a step's outcome when printing continues

/// The working state of one call.
struct Printing {
    PresenterState* state;  ///< the record being printed; only read
    const uint8_t* start;   ///< the text's first character (pages[0])
    LinePosition at;        ///< reading position, column (where the next run goes: its buffer
                            ///< position, or while centring its offset from left), centring
                            ///< and line-start flag
    int page;               ///< index of the page being printed, from 0
    int pairs;              ///< page ends since the last form feed, 0 or 1
    int left, right;        ///< the window's edges, read once at the start
    int numPages;           ///< number of page ends; page numPages - 1 is the last one printed
    uint8_t line[PRINT_LINE_BUFFER];  ///< the line being assembled; spaces where nothing was placed
    int endMark;            ///< the position after the last non-empty run placed; 0 for none
};

void PrintLineEnd() { PrinterPrint("\r\n"); }

void PrintSeparator() {
    PrinterPrint("      --------------------------------------------------------------------\r\n");
}

void ClearLine(Printing& p) {
    std::memset(p.line, ' ', sizeof p.line);
    p.endMark = 0;
}

/// Prints the assembled line up to its end mark, or a line end alone when it holds only
/// spaces, and starts a new one.
void PrintLine(Printing& p) {
    bool blank = std::all_of(p.line, p.line + p.endMark, [](uint8_t c) { return c == ' '; });
    // Document text goes out as it stands, never as a format: a percent sign prints as itself.
    if (!blank) PrinterWrite(reinterpret_cast<const char*>(p.line), p.endMark);
    PrintLineEnd();
    ClearLine(p);
}

/// Copies a run into the line buffer from position pos. Only the windows of this program are
/// known to keep every run within the buffer; for any other record the characters that would
/// fall outside it are dropped, so nothing is ever written outside its PRINT_LINE_BUFFER positions.
void PlaceRun(Printing& p, int pos, const uint8_t* run, int length) {
    if (length == 0) return;
    for (int i = 0; i < length; ++i) {
        int at = pos + i;
        if (at >= 0 && at < PRINT_LINE_BUFFER) p.line[at] = run[i];
    }
    p.endMark = std::clamp(pos + length, 0, PRINT_LINE_BUFFER);
}

/// The end of printing at ^XX, or where the text ends without one: the line that text stands
/// on is printed.
int Finish(Printing& p) {
    if (p.endMark != 0) PrintLine(p);
    return PRINT_DONE;
}

/// Turns a page end into its output. Returns PRINT_DONE after the last page, else GO_ON with
/// the reading position at the next page.
int PageEnd(Printing& p) {
    if (p.endMark != 0) PrintLine(p);
    // The last page ends the document on a sheet of its own. The page index cannot pass it
    // either: a reader can meet a page end that the page index did not count (an argument
    // that swallows a caret), and no page start is recorded beyond the last.
    if (p.page >= p.numPages - 1) {
        PrinterFormFeed();
        return PRINT_DONE;
    }
    if (++p.pairs == 2) {
        PrinterFormFeed();
        p.pairs = 0;
        for (int i = 0; i < 2; ++i) PrintLineEnd();
    } else {
        for (int i = 0; i < 6; ++i) PrintLineEnd();
    }
    PrintSeparator();
    p.at.col = p.left;
    ++p.page;
    p.at.cur = p.state->pages[p.page];
    return GO_ON;
}

int ReadCodeAt(Printing& p) {
    if (CaretStartsLine(p.at.cur, p.start)) p.at.lineStart = true;
    CodeRead code;
    // A text that ends inside a code is at its end: nothing after the NUL is read.
    if (!ReadCode(p.at.cur, &code)) return Finish(p);
    p.at.cur = code.next;
    switch (code.code) {
    case CODE_TB:
        p.at.col += code.arg;
        break;
    case CODE_CE:
        CentreLine(p.at, p.left, p.right);
        break;
    case CODE_EP:
        if (PageEnd(p) == PRINT_DONE) return PRINT_DONE;
        break;
    case CODE_XX:
        return Finish(p);
    case CODE_BG:
    case CODE_FG:
    case CODE_GX:
    case CODE_GY:
    case CODE_OTHER:
        break;  // colours and positions are the screen's; their arguments are stepped over
    }
    p.at.cur = SkipLineEnd(p.at.cur, p.at.lineStart);
    return GO_ON;
}

int TakeRun(Printing& p) {
    Run run;
    if (!NextRun(p.at, p.left, p.right, &run)) return Finish(p);
    PlaceRun(p, run.column, run.start, run.length);
    if (run.scan.endsLine || run.scan.atEdge) PrintLine(p);
    // A run cut at the right edge right before a code leaves the line open, its column at
    // the edge.
    PassRun(p.at, run, p.left);
    return GO_ON;
}

}  // namespace

int TextPrinter(PresenterState* state) {
    Printing p{};
    p.state = state;
    p.start = state->pages[0];
    p.at.cur = state->pages[0];
    p.left = state->left;
    p.right = state->right;
    p.numPages = state->numPages;
    p.at.col = p.left;
    p.at.centring = false;
    p.at.lineStart = true;
    p.page = 0;
    p.pairs = 0;
    ClearLine(p);

    PrintLineEnd();
    PrintLineEnd();
    PrintSeparator();
    int outcome = GO_ON;
    for (;;) {
        // Each step's bytes reach the printer before the next step is taken; while the printer
        // takes none, only a key breaks the wait, so Esc stops a printer that takes nothing.
        PrinterFlow flow = PrinterFlush();
        if (flow == PRINTER_FAILED) return PRINT_FAILED;
        if (flow == PRINTER_SENT && outcome != GO_ON) return outcome;
        if (KeyPressed() && KeyGet() == KEY_ESC) return PRINT_STOPPED;
        if (flow == PRINTER_KEY || outcome != GO_ON) continue;
        // A text must stop at ^XX or at its last page end; one that reaches its NUL first
        // ends there as at ^XX, rather than reading on or taking empty runs for ever.
        if (*p.at.cur == 0)
            outcome = Finish(p);
        else if (*p.at.cur == MARKUP_CARET)
            outcome = ReadCodeAt(p);
        else
            outcome = TakeRun(p);
    }
}

void PrinterFormFeed() { PrinterPutByte(FORM_FEED); }
