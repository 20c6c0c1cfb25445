// The print dialogue of menu choice 4: choose the manual or the order form, confirm, check the
// printer (repeating the problem screen until it is ready), print as one job, report the end:
// done, or the problem screen again when the job did not arrive whole.
#include "machine/console.h"
#include "machine/printer.h"
#include "present/background.h"
#include "present/text_presenter.h"
#include "present/text_printer.h"
#include "shell/document.h"
#include "shell/print_dialogue.h"
#include "shell/shell_data.h"

namespace {

// The dialogue's five screens. The presenter never writes into a text, so these constant
// strings can stand as the dialogue record's text.
constexpr char OPTIONS_TEXT[] =
    "\n\n\n\n^CE^FGE^BG4PRINTING OPTIONS \n^BG7\n\n\n^TBE^FG01. Print entire manual  (approx. 12 "
    "pages)\n\n^TBE2. Print order form only\n\n\n\n\n^TBF^TB2^FG4Press a number to select "
    "or\n\n^TBF^TB2Press ESC to return to Options Menu^EP";
constexpr char CONFIRM_MANUAL_TEXT[] =
    "\n\n\n^CE^FG1You have chosen to print out this Manual.\n\n\n^CE^FG4Prepare your printer, "
    "then\n\n\n\n\n\n\n^TBA^FG0Press ^FG4ENTER ^FG0to print, or\n\n^TBAPress ^FG4ESC ^FG0to "
    "abort and return to options menu.^EP";
constexpr char CONFIRM_ORDER_TEXT[] =
    "\n\n\n^CE^FG1You have chosen to print the Order Form.\n\n\n^CE^FG4Prepare your printer, "
    "then\n\n\n\n\n\n\n^TBA^FG0Press ^FG4ENTER ^FG0to print, or\n\n^TBAPress ^FG4ESC ^FG0to "
    "abort and return to options menu.^EP";
constexpr char DONE_TEXT[] =
    "\n\n\n\n\n\n\n\n^CE^FG0PRINTING IS DONE.\n\n\n^CE^FG4Press any key to continue.^EP";
constexpr char PROBLEM_TEXT[] =
    "\n\n\n\n\n\n\n^CE^FGF^BG4 There seems to be a problem \n^BG7\n^CE^BG4 starting the printer "
    "\n^BG7\n^CE^BG4 Please check again, then press ENTER. ^EP";

/// The manual's documents, in printing order: the menu itself comes first.
constexpr ResourceId MANUAL[] = {RES_MENU, RES_QUICK, RES_INSTRUCT, RES_PRODUCTS};

enum DialogueState {
    OPTIONS,
    CONFIRM_MANUAL,
    PROBLEM_MANUAL,
    PRINT_MANUAL,
    CONFIRM_ORDER,
    PROBLEM_ORDER,
    PRINT_ORDER,
    DONE,
    LEAVE
};

/// Shows one dialogue screen over the background and returns the presenter's result.
int ShowScreen(const char* text, PresenterMode mode) {
    shellData.dialogue.pages[0] = reinterpret_cast<uint8_t*>(const_cast<char*>(text));
    RestoreBackground();
    return TextPresenter(&shellData.dialogue, mode);
}

/// Written straight onto the screen, outside any window; it stays while the manual prints.
void DrawBanner() {
    ConSetAttr(MakeAttr(COLOR_LIGHTGRAY, COLOR_BLUE));
    ConGotoXY(30, 12);
    ConPrint("Printing User's Manual.");
    ConSetAttr(MakeAttr(COLOR_LIGHTGRAY, COLOR_RED));
    ConGotoXY(31, 22);
    ConPrint("Press ESC to abort");
}

/// Prints the documents in order as one print job. Returns PRINT_STOPPED as soon as one of
/// them is stopped with Esc, leaving the rest unprinted, and the job ends with what was sent.
/// Returns PRINT_FAILED when the job could not begin, the printer failed, or the job did not
/// arrive whole: the rest is not printed.
int PrintJob(const ResourceId* documents, int count) {
    if (!PrinterJobBegin()) return PRINT_FAILED;
    int result = PRINT_DONE;
    for (int i = 0; i < count && result == PRINT_DONE; ++i) {
        PrepareDocument(shellData.document, shellData.data[documents[i]], shellData.size[documents[i]]);
        result = TextPrinter(&shellData.document);
    }
    bool whole = PrinterJobEnd();
    return result == PRINT_DONE && !whole ? PRINT_FAILED : result;
}

/// Where a print job leads: the done screen, the problem screen (from which the user can
/// print again) when the job failed, or straight back to the menu when it was stopped.
DialogueState AfterJob(int result, DialogueState problem) {
    switch (result) {
    case PRINT_DONE:
        return DONE;
    case PRINT_FAILED:
        return problem;
    default:
        return LEAVE;
    }
}

DialogueState Confirm(const char* text, DialogueState print, DialogueState problem) {
    if (ShowScreen(text, MODE_CONFIRM) == 0) return LEAVE;
    return PrinterReady() ? print : problem;
}

DialogueState Step(DialogueState state) {
    switch (state) {
    case OPTIONS:
        switch (ShowScreen(OPTIONS_TEXT, MODE_CHOICE)) {
        case 1:
            return CONFIRM_MANUAL;
        case 2:
            return CONFIRM_ORDER;
        default:
            return LEAVE;
        }
    case CONFIRM_MANUAL:
        return Confirm(CONFIRM_MANUAL_TEXT, PRINT_MANUAL, PROBLEM_MANUAL);
    case PROBLEM_MANUAL:
        ShowScreen(PROBLEM_TEXT, MODE_CONFIRM);  // Enter and Esc alike lead back
        return CONFIRM_MANUAL;
    case PRINT_MANUAL:
        RestoreBackground();
        DrawBanner();
        return AfterJob(PrintJob(MANUAL, 4), PROBLEM_MANUAL);
    case CONFIRM_ORDER:
        return Confirm(CONFIRM_ORDER_TEXT, PRINT_ORDER, PROBLEM_ORDER);
    case PROBLEM_ORDER:
        ShowScreen(PROBLEM_TEXT, MODE_CONFIRM);
        return CONFIRM_ORDER;
    case PRINT_ORDER: {
        // No banner and no repaint: the confirmation screen stays up while the form prints.
        constexpr ResourceId ORDER[] = {RES_ORDER};
        return AfterJob(PrintJob(ORDER, 1), PROBLEM_ORDER);
    }
    case DONE:
        ShowScreen(DONE_TEXT, MODE_ANYKEY);
        return LEAVE;
    case LEAVE:
        break;
    }
    return LEAVE;
}

}  // namespace

int PrinterReady() { return PrinterStatus() == PRINTER_READY ? 1 : 0; }

void PrintDialogue() {
    DialogueState state = OPTIONS;
    while (state != LEAVE) state = Step(state);
}
