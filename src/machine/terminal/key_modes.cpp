// Choosing the keyboard's modes from the terminfo entry.
#include "machine/terminal/key_modes.h"

#include <cstring>

namespace {

// Where there is no entry to go by: the cursor keys and keypad in application mode, as
// xterm and the terminals that follow it take them.
constexpr char DEFAULT_KEYPAD_ON[] = "\x1b[?1h\x1b=";
constexpr char DEFAULT_KEYPAD_OFF[] = "\x1b[?1l\x1b>";

// xterm's Meta and Alt keys as an Esc prefix (private modes 1036 and 1039), saved first and
// restored after, since they are the user's settings. Other terminals ignore them.
constexpr char ALT_ESC_ON[] = "\x1b[?1036;1039s\x1b[?1036;1039h";
constexpr char ALT_ESC_OFF[] = "\x1b[?1036;1039r";

// In application keypad mode xterm's keypad sends its digits as SS3 p..y whatever the
// keypad's corner keys are called, and terminfo lists its corners in that form (ka1 SS3 w).
// A keypad whose corners send Home, PgUp, End and PgDn is a cursor pad instead: st sends its
// arrows there as SS3 x, r, t and v, the forms xterm gives the digits 8, 2, 4 and 6, and
// its digits (Num Lock on) as plain digits.
bool CursorPad(const TerminfoEntry& e) {
    return !e.ka1.empty() && e.ka1 == e.khome && !e.ka3.empty() && e.ka3 == e.kpp && !e.kc1.empty() &&
           e.kc1 == e.kend && !e.kc3.empty() && e.kc3 == e.knp;
}

// rxvt-unicode and mlterm send xterm's digit forms (SS3 p..y, n) for the keypad's cursor and
// editing keys in application keypad mode, and plain digits with Num Lock on. Their entries
// list the keypad in the same forms as xterm's does, so only the entry's name tells them
// apart: "rxvt" and those named after it, "mlterm" and its variants. The mode stays on for
// them: in numeric mode mlterm's keypad Del sends nothing.
constexpr const char* DIGIT_PAD_ENTRIES[] = {"rxvt", "mlterm"};

bool DigitPad(const TerminfoEntry& e) {
    for (const char* prefix : DIGIT_PAD_ENTRIES) {
        if (e.name.compare(0, std::strlen(prefix), prefix) == 0) return true;
    }
    return false;
}

}  // namespace

KeyModes ChooseKeyModes(const TerminfoEntry& entry) {
    KeyModes modes{ALT_ESC_ON, ALT_ESC_OFF, CursorPad(entry), DigitPad(entry)};
    if (!entry.found) {
        modes.set = DEFAULT_KEYPAD_ON + modes.set;
        modes.undo += DEFAULT_KEYPAD_OFF;
    } else if (!entry.smkx.empty() && !entry.rmkx.empty()) {
        // Only as a pair: a mode with no way back would outlive the program.
        modes.set = entry.smkx + modes.set;
        modes.undo += entry.rmkx;
    }
    return modes;
}
