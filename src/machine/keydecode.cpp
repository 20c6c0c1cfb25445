// The key decoder: a small state machine over the bytes of terminal input.
#include "machine/keydecode.h"

#include <cstring>

#include "machine/console.h"
#include "machine/cp437.h"

namespace {

enum State {
    KD_GROUND,       // between keys
    KD_ESC,          // after ESC
    KD_ESC_ESC,      // after ESC ESC: Alt with an escape sequence, or Alt+Esc
    KD_CSI,          // after ESC [
    KD_CSI_BRACKET,  // after ESC [ [ (Linux console F1 to F5)
    KD_SS3,          // after ESC O
    KD_SKIP,         // inside a sequence too long to be a key, until its final byte
    KD_UTF8,         // inside a UTF-8 character
    KD_MOUSE,        // inside the three characters of an X10 or UTF-8 mouse report
    KD_STRING,       // inside an OSC, DCS, APC, PM or SOS string, until BEL or ST
    KD_STRING_ESC,   // after ESC inside such a string: "\" ends it (ST)
};

constexpr uint8_t ESC = 0x1B;
constexpr uint8_t BEL = 0x07;
constexpr uint8_t CAN = 0x18;  // cancels a sequence in progress
constexpr uint8_t SUB = 0x1A;  // the same
constexpr uint8_t TAB = 0x09;
constexpr uint8_t ENTER = 13;
// No key sequence is this long; a longer one is read to its end and dropped.
constexpr int MAX_SEQUENCE = 32;
constexpr int MAX_PARAM_VALUE = 9999;
constexpr int MOUSE_REPORT_CHARS = 3;  // button, column, row

// The bits of xterm's modifier parameter, which is 1 + these bits.
constexpr int MOD_SHIFT = 1;
constexpr int MOD_ALT = 2;
constexpr int MOD_CTRL = 4;
constexpr int MOD_META = 8;

// The grey keys, with their PC scan codes plain (Shift gives the same), with Ctrl and with Alt.
struct NavKey {
    uint8_t plain;
    uint8_t ctrl;
    uint8_t alt;
};
constexpr NavKey KEY_HOME{SCAN_HOME, 119, 151};
constexpr NavKey KEY_UP{SCAN_UP, 141, 152};
constexpr NavKey KEY_PGUP{SCAN_PGUP, 132, 153};
constexpr NavKey KEY_LEFT{SCAN_LEFT, 115, 155};
constexpr NavKey KEY_RIGHT{SCAN_RIGHT, 116, 157};
constexpr NavKey KEY_END{SCAN_END, 117, 159};
constexpr NavKey KEY_DOWN{SCAN_DOWN, 145, 160};
constexpr NavKey KEY_PGDN{SCAN_PGDN, 118, 161};
constexpr NavKey KEY_INS{SCAN_INS, 146, 162};
constexpr NavKey KEY_DEL{SCAN_DEL, 147, 163};

constexpr uint8_t SCAN_SHIFT_TAB = 15;
constexpr uint8_t SCAN_CTRL_AT = 3;  // Ctrl+@ (the NUL character) comes as 0, 3 on the PC
constexpr uint8_t SCAN_ALT_MINUS = 130;
constexpr uint8_t SCAN_ALT_EQUALS = 131;

// The Latin-1 characters that a key with Alt sends as its code plus 0x80: from the no-break
// space (Alt+Space) to U+00FF (Alt+DEL, which has no PC code).
constexpr uint32_t LATIN1_ALT_FIRST = 0xA0;
constexpr uint32_t LATIN1_ALT_LAST = 0xFF;

// Scan codes of the letter keys a..z and of the Alt+digit codes 1..9, 0.
constexpr uint8_t LETTER_SCAN[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                     49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
constexpr uint8_t ALT_DIGIT_SCAN[10] = {129, 120, 121, 122, 123, 124, 125, 126, 127, 128};
// The shifted digit keys 0..9 of the US layout: with Alt held, the PC ignores Shift.
constexpr char SHIFTED_DIGITS[] = ")!@#$%^&*(";

// The keys the PC's function-key sequences "CSI n ~" number, n = 23..34, for Shift+F1..F10 as
// the Linux console (and rxvt) send them: 0 where n is no such key.
constexpr int SHIFTED_FUNCTION_AT[12] = {1, 2, 3, 4, 0, 5, 6, 0, 7, 8, 9, 10};

void Extended(std::vector<uint8_t>& keys, uint8_t scan) {
    keys.push_back(0);
    keys.push_back(scan);
}

// The PC's Alt code for the key that sends b, 0 where the PC has none (its keyboard call
// reports Alt only with letters, digits, "-" and "=", whatever Shift does).
uint8_t AltScan(uint8_t b) {
    if (b >= '0' && b <= '9') return ALT_DIGIT_SCAN[b - '0'];
    if ((b | 0x20) >= 'a' && (b | 0x20) <= 'z') return LETTER_SCAN[(b | 0x20) - 'a'];
    if (b == '-' || b == '_') return SCAN_ALT_MINUS;
    if (b == '=' || b == '+') return SCAN_ALT_EQUALS;
    const char* shifted = b != 0 ? std::strchr(SHIFTED_DIGITS, b) : nullptr;
    if (shifted != nullptr) return ALT_DIGIT_SCAN[shifted - SHIFTED_DIGITS];
    return 0;
}

// Alt with the key that sends b; a key without an Alt code is dropped. Alt+Space is a space
// on the PC.
void AltKey(std::vector<uint8_t>& keys, uint8_t b) {
    uint8_t scan = AltScan(b);
    if (scan != 0) {
        Extended(keys, scan);
    } else if (b == ' ') {
        keys.push_back(' ');
    }
}

void StartSequence(KeyDecoder& d, State state, bool alt) {
    d.state = state;
    d.alt = alt;
    d.foreign = false;
    d.paramCount = 0;
    d.length = 0;
    for (int& p : d.params) p = 0;
}

// The modifier bits of a parameter value (1 or absent: none), plus Alt from an ESC prefix.
int ModifierBits(const KeyDecoder& d, int value) {
    int bits = value >= 2 ? (value - 1) & 15 : 0;
    if (d.alt) bits |= MOD_ALT;
    return bits;
}

int Param(const KeyDecoder& d, int index) {
    return index < d.paramCount && index < KEY_MAX_PARAMS ? d.params[index] : 0;
}

void EmitNav(std::vector<uint8_t>& keys, const NavKey& key, int mods) {
    // The PC keyboard BIOS looks at Alt first, then Ctrl; Shift leaves the grey keys alone.
    if (mods & (MOD_ALT | MOD_META)) {
        Extended(keys, key.alt);
    } else if (mods & MOD_CTRL) {
        Extended(keys, key.ctrl);
    } else {
        Extended(keys, key.plain);
    }
}

// F1..F10 (n from 1).
void EmitFunction(std::vector<uint8_t>& keys, int n, int mods) {
    if (mods & (MOD_ALT | MOD_META)) {
        Extended(keys, static_cast<uint8_t>(103 + n));
    } else if (mods & MOD_CTRL) {
        Extended(keys, static_cast<uint8_t>(93 + n));
    } else if (mods & MOD_SHIFT) {
        Extended(keys, static_cast<uint8_t>(83 + n));
    } else {
        Extended(keys, static_cast<uint8_t>(58 + n));
    }
}

// Keys named by a final letter (CSI or SS3): the modifier is the second parameter
// ("CSI 1;5A"), or the only one in the older form ("SS3 5P"). With two parameters the first
// is 1: anything else ("CSI 12;5R", a cursor position report) is no key.
bool EmitLetterKey(const KeyDecoder& d, uint8_t final, std::vector<uint8_t>& keys) {
    if (d.paramCount >= 2 && Param(d, 0) > 1) return false;
    int value = d.paramCount >= 2 ? Param(d, 1) : Param(d, 0);
    int mods = ModifierBits(d, value);
    switch (final) {
    case 'A': EmitNav(keys, KEY_UP, mods); return true;
    case 'B': EmitNav(keys, KEY_DOWN, mods); return true;
    case 'C': EmitNav(keys, KEY_RIGHT, mods); return true;
    case 'D': EmitNav(keys, KEY_LEFT, mods); return true;
    case 'H': EmitNav(keys, KEY_HOME, mods); return true;
    case 'F': EmitNav(keys, KEY_END, mods); return true;
    case 'P': EmitFunction(keys, 1, mods); return true;
    case 'Q': EmitFunction(keys, 2, mods); return true;
    case 'R': EmitFunction(keys, 3, mods); return true;
    case 'S': EmitFunction(keys, 4, mods); return true;
    default: return false;
    }
}

// The character a keypad key sends in application keypad mode ("SS3 p" is 0), 0 for none.
// The Linux console gives its operator keys the letters that others give F1 to F4, and its
// Num Lock key "SS3 P".
uint8_t KeypadChar(const KeyDecoder& d, uint8_t final) {
    if (final >= 'p' && final <= 'y') return static_cast<uint8_t>('0' + (final - 'p'));
    if (d.linuxConsole) {
        switch (final) {
        case 'l': return '+';
        case 'S': return '-';
        case 'R': return '*';
        case 'Q': return '/';
        case 'M': return ENTER;
        case 'n': return '.';
        default: return 0;
        }
    }
    switch (final) {
    case 'M': return ENTER;
    case 'I': return TAB;
    case 'j': return '*';
    case 'k': return '+';
    case 'l': return ',';
    case 'm': return '-';
    case 'n': return '.';
    case 'o': return '/';
    case 'X': return '=';
    default: return 0;
    }
}

bool IsLinuxNumLock(const KeyDecoder& d, uint8_t final) { return d.linuxConsole && final == 'P'; }

// st's keypad in application mode: its arrows where others put the digits 8, 2, 4 and 6, its
// centre key where others put 5. Returns false for the other finals.
bool EmitStKeypad(const KeyDecoder& d, uint8_t final, std::vector<uint8_t>& keys) {
    const int mods = ModifierBits(d, Param(d, 0));
    switch (final) {
    case 'x': EmitNav(keys, KEY_UP, mods); return true;
    case 'r': EmitNav(keys, KEY_DOWN, mods); return true;
    case 't': EmitNav(keys, KEY_LEFT, mods); return true;
    case 'v': EmitNav(keys, KEY_RIGHT, mods); return true;
    case 'u': return true;  // the centre key (terminfo's kb2): no PC key
    default: return false;
    }
}

// The keypad of rxvt-unicode and mlterm in application mode, Num Lock off: the forms others
// give the digits and the point, for the keys printed beside them. Returns false for the
// other finals.
bool EmitDigitPad(const KeyDecoder& d, uint8_t final, std::vector<uint8_t>& keys) {
    static constexpr struct {
        uint8_t final;
        const NavKey* key;  // nullptr: the centre key, no PC key
    } PAD[] = {
        {'w', &KEY_HOME}, {'x', &KEY_UP},    {'y', &KEY_PGUP}, {'t', &KEY_LEFT}, {'u', nullptr}, {'v', &KEY_RIGHT},
        {'q', &KEY_END},  {'r', &KEY_DOWN},  {'s', &KEY_PGDN}, {'p', &KEY_INS},  {'n', &KEY_DEL},
    };
    for (const auto& pad : PAD) {
        if (pad.final != final) continue;
        if (pad.key != nullptr) EmitNav(keys, *pad.key, ModifierBits(d, Param(d, 0)));
        return true;
    }
    return false;
}

void FinishSs3(const KeyDecoder& d, uint8_t final, std::vector<uint8_t>& keys) {
    if (d.foreign || IsLinuxNumLock(d, final)) return;
    if (d.stKeys && EmitStKeypad(d, final, keys)) return;
    if (d.digitPadKeys && EmitDigitPad(d, final, keys)) return;
    uint8_t c = KeypadChar(d, final);
    if (c != 0) {
        // Alt with a keypad key types a character by its code on the PC: not a key of its own.
        if (!d.alt && ModifierBits(d, Param(d, 0)) == 0) keys.push_back(c);
        return;
    }
    EmitLetterKey(d, final, keys);
}

// "CSI n ~" and "CSI n;m ~": the VT220 editing and function keys.
void EmitTildeKey(const KeyDecoder& d, std::vector<uint8_t>& keys) {
    if (d.paramCount == 0) return;
    int mods = ModifierBits(d, Param(d, 1));
    int n = Param(d, 0);
    switch (n) {
    case 1:
    case 7: EmitNav(keys, KEY_HOME, mods); return;  // 7 and 8: rxvt's Home and End
    case 2: EmitNav(keys, KEY_INS, mods); return;
    case 3: EmitNav(keys, KEY_DEL, mods); return;
    case 4:
    case 8: EmitNav(keys, KEY_END, mods); return;
    case 5: EmitNav(keys, KEY_PGUP, mods); return;
    case 6: EmitNav(keys, KEY_PGDN, mods); return;
    default: break;
    }
    if (n >= 11 && n <= 15) EmitFunction(keys, n - 10, mods);  // F1..F5
    if (n >= 17 && n <= 21) EmitFunction(keys, n - 11, mods);  // F6..F10
    // 23 and 24 are F11 and F12, which the PC's standard keyboard call does not report; only
    // the Linux console sends them for Shift+F1 and Shift+F2.
    if (n >= 23 && n <= 34 && SHIFTED_FUNCTION_AT[n - 23] != 0 && (n >= 25 || d.linuxConsole)) {
        EmitFunction(keys, SHIFTED_FUNCTION_AT[n - 23], mods | MOD_SHIFT);
    }
}

// st's editing keys outside application keypad mode, whose forms are the terminal's own
// editing functions (insert mode, delete character, erase in line and display): final byte,
// its one parameter (0 for none), the key and the modifier st sends it for.
struct StEditingForm {
    uint8_t final;
    int param;
    const NavKey* key;
    int mods;
};
constexpr StEditingForm ST_EDITING[] = {
    {'h', 4, &KEY_INS, 0},         // Ins
    {'L', 0, &KEY_INS, MOD_CTRL},  // Ctrl+Ins
    {'P', 0, &KEY_DEL, 0},         // Del
    {'K', 2, &KEY_DEL, 0},         // Shift+Del
    {'K', 0, &KEY_END, 0},         // Shift+End
    {'J', 0, &KEY_END, MOD_CTRL},  // Ctrl+End
    {'J', 2, &KEY_HOME, 0},        // Shift+Home
};

// One of st's editing forms; false for any other sequence.
bool EmitStEditing(const KeyDecoder& d, uint8_t final, std::vector<uint8_t>& keys) {
    if (d.paramCount > 1) return false;
    const int param = Param(d, 0);
    for (const StEditingForm& form : ST_EDITING) {
        if (form.final == final && form.param == param) {
            EmitNav(keys, *form.key, form.mods | (d.alt ? MOD_ALT : 0));
            return true;
        }
    }
    return false;
}

void Ground(KeyDecoder& d, uint8_t b, std::vector<uint8_t>& keys);
void Escape(KeyDecoder& d, uint8_t b, std::vector<uint8_t>& keys);

// A byte that cannot continue the sequence in progress: the sequence is dropped and the byte
// starts afresh (ESC begins a new sequence; a control byte is a key of its own).
void Interrupt(KeyDecoder& d, uint8_t b, std::vector<uint8_t>& keys) {
    d.state = KD_GROUND;
    Ground(d, b, keys);
}

void FinishCsi(KeyDecoder& d, uint8_t final, std::vector<uint8_t>& keys) {
    d.state = KD_GROUND;
    if (d.foreign) return;
    if (final == 'M' && d.paramCount == 0) {
        // "CSI M" and three characters: a mouse report in the X10 or UTF-8 form.
        d.state = KD_MOUSE;
        d.mouseLeft = MOUSE_REPORT_CHARS;
        d.utf8Left = 0;
    } else if (final == '~') {
        EmitTildeKey(d, keys);
    } else if (final == 'Z') {
        Extended(keys, SCAN_SHIFT_TAB);
    } else if (d.stKeys && EmitStEditing(d, final, keys)) {
        // done
    } else {
        // Focus events ("CSI I", "CSI O") and every other final are no keys.
        EmitLetterKey(d, final, keys);
    }
}

// Digits, separators, private and intermediate bytes of a CSI or SS3 sequence. Returns false
// when the byte is none of those.
bool TakeParameterByte(KeyDecoder& d, uint8_t b) {
    if (b >= '0' && b <= '9') {
        if (d.paramCount == 0) d.paramCount = 1;
        if (d.paramCount <= KEY_MAX_PARAMS) {
            int& p = d.params[d.paramCount - 1];
            p = p * 10 + (b - '0');
            if (p > MAX_PARAM_VALUE) p = MAX_PARAM_VALUE;
        }
        return true;
    }
    if (b == ';' || b == ':') {
        if (d.paramCount == 0) d.paramCount = 1;
        if (d.paramCount <= KEY_MAX_PARAMS) ++d.paramCount;
        return true;
    }
    if ((b >= 0x3C && b <= 0x3F) || (b >= 0x20 && b <= 0x2F)) {
        d.foreign = true;  // private markers and intermediates: reports and the like, not keys
        return true;
    }
    return false;
}

void StartUtf8(KeyDecoder& d, uint8_t lead, bool alt) {
    d.state = KD_UTF8;
    d.alt = alt;
    d.utf8Left = lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    d.codePoint = lead & (lead < 0xE0 ? 0x1F : lead < 0xF0 ? 0x0F : 0x07);
}

bool IsUtf8Lead(uint8_t b) { return b >= 0xC2 && b <= 0xF4; }

void Ground(KeyDecoder& d, uint8_t b, std::vector<uint8_t>& keys) {
    if (b == ESC) {
        StartSequence(d, KD_ESC, false);
    } else if (b == 0x00) {
        Extended(keys, SCAN_CTRL_AT);
    } else if (b == 0x7F) {
        keys.push_back(8);  // the terminal's Backspace is DEL; the PC's is BS
    } else if (b < 0x80) {
        keys.push_back(b);
    } else if (IsUtf8Lead(b)) {
        StartUtf8(d, b, false);
    }
    // Other bytes at or above 0x80 cannot begin a UTF-8 character: dropped.
}

void Utf8(KeyDecoder& d, uint8_t b, std::vector<uint8_t>& keys) {
    if ((b & 0xC0) != 0x80) {
        Interrupt(d, b, keys);
        return;
    }
    d.codePoint = (d.codePoint << 6) | (b & 0x3F);
    if (--d.utf8Left > 0) return;
    d.state = KD_GROUND;
    if (d.alt) return;  // Alt with a character has no PC code
    if (!d.altKnown && d.codePoint >= LATIN1_ALT_FIRST && d.codePoint <= LATIN1_ALT_LAST) {
        // A key with Alt that came with its eighth bit set: xterm's default for Alt, which
        // reaches a program inside tmux or screen as a Latin-1 character (Alt+n as U+00EE),
        // since the request for an Esc prefix goes to the multiplexer, not to xterm. The
        // shell takes no text, so such a character, typed on a keyboard of the locale, has
        // no other use; input of text would have to take it as itself.
        AltKey(keys, static_cast<uint8_t>(d.codePoint - 0x80));
        return;
    }
    // Another character of the PC's upper half (a Greek letter, say) is its byte there;
    // characters the PC set lacks, and the control-range pictures, are dropped.
    int pc = UnicodeToCp437(d.codePoint);
    if (pc >= 0x80) keys.push_back(static_cast<uint8_t>(pc));
}

bool IsStringIntroducer(uint8_t b) { return b == ']' || b == 'P' || b == 'X' || b == '^' || b == '_'; }

void Escape(KeyDecoder& d, uint8_t b, std::vector<uint8_t>& keys) {
    if (b == '[') {
        StartSequence(d, KD_CSI, false);
    } else if (b == 'O') {
        StartSequence(d, KD_SS3, false);
    } else if (b == ESC) {
        StartSequence(d, KD_ESC_ESC, false);
    } else if (IsStringIntroducer(b)) {
        StartSequence(d, KD_STRING, false);
        d.introducer = b;
    } else if (b == TAB && d.linuxConsole) {
        d.state = KD_GROUND;
        Extended(keys, SCAN_SHIFT_TAB);  // the Linux console's Shift+Tab
    } else if (IsUtf8Lead(b)) {
        StartUtf8(d, b, true);
    } else {
        // Esc at once followed by a key: that key with Alt.
        d.state = KD_GROUND;
        AltKey(keys, b);
    }
}

void EscapeEscape(KeyDecoder& d, uint8_t b, std::vector<uint8_t>& keys) {
    if (b == '[') {
        StartSequence(d, KD_CSI, true);
    } else if (b == 'O') {
        StartSequence(d, KD_SS3, true);
    } else {
        // The pair was Alt+Esc, which the PC has no code for; this byte starts afresh.
        Interrupt(d, b, keys);
    }
}

void Csi(KeyDecoder& d, uint8_t b, std::vector<uint8_t>& keys) {
    if (b == '[' && d.length == 1 && d.paramCount == 0 && !d.foreign) {
        d.state = KD_CSI_BRACKET;
    } else if (TakeParameterByte(d, b)) {
        // kept
    } else if (b >= 0x40 && b <= 0x7E) {
        FinishCsi(d, b, keys);
    } else {
        Interrupt(d, b, keys);
    }
}

void CsiBracket(KeyDecoder& d, uint8_t b, std::vector<uint8_t>& keys) {
    if (b >= 'A' && b <= 'E') {
        d.state = KD_GROUND;
        EmitFunction(keys, b - 'A' + 1, ModifierBits(d, 0));
    } else if (b >= 0x20 && b <= 0x7E) {
        d.state = KD_GROUND;  // not a key: dropped with the sequence
    } else {
        Interrupt(d, b, keys);
    }
}

void Ss3(KeyDecoder& d, uint8_t b, std::vector<uint8_t>& keys) {
    if (TakeParameterByte(d, b)) {
        // kept
    } else if (b >= 0x40 && b <= 0x7E) {
        d.state = KD_GROUND;
        FinishSs3(d, b, keys);
    } else {
        Interrupt(d, b, keys);
    }
}

void Skip(KeyDecoder& d, uint8_t b, std::vector<uint8_t>& keys) {
    if (b >= 0x40 && b <= 0x7E) {
        d.state = KD_GROUND;
    } else if (b < 0x20 || b >= 0x7F) {
        Interrupt(d, b, keys);
    }
}

// The characters of a mouse report are single bytes (X10) or UTF-8 characters of one or two
// bytes (mode 1005); they can be anything, control bytes included, and are all dropped.
void Mouse(KeyDecoder& d, uint8_t b, std::vector<uint8_t>& keys) {
    if (d.utf8Left > 0) {
        d.utf8Left = 0;
        if ((b & 0xC0) == 0x80) {
            if (--d.mouseLeft == 0) d.state = KD_GROUND;
            return;
        }
        // The lead byte was a character of its own (X10 counts up to 255): this byte is next.
        if (--d.mouseLeft == 0) {
            Interrupt(d, b, keys);
            return;
        }
    }
    if (b >= 0xC2 && b <= 0xDF) {
        d.utf8Left = 1;
        return;
    }
    if (--d.mouseLeft == 0) d.state = KD_GROUND;
}

void String(KeyDecoder& d, uint8_t b) {
    if (b == BEL || b == CAN || b == SUB) {
        d.state = KD_GROUND;
    } else if (b == ESC) {
        d.state = KD_STRING_ESC;
    } else {
        ++d.length;
    }
}

void StringEscape(KeyDecoder& d, uint8_t b, std::vector<uint8_t>& keys) {
    if (b == '\\') {
        d.state = KD_GROUND;
        return;
    }
    // ESC that is not ST cuts the string short and begins a sequence of its own.
    StartSequence(d, KD_ESC, false);
    Escape(d, b, keys);
}

}  // namespace

void KeyDecodeReset(KeyDecoder& decoder) {
    const bool linuxConsole = decoder.linuxConsole;
    const bool stKeys = decoder.stKeys;
    const bool digitPadKeys = decoder.digitPadKeys;
    const bool altKnown = decoder.altKnown;
    decoder = KeyDecoder{};
    decoder.linuxConsole = linuxConsole;
    decoder.stKeys = stKeys;
    decoder.digitPadKeys = digitPadKeys;
    decoder.altKnown = altKnown;
}

void KeyDecodeByte(KeyDecoder& d, uint8_t b, std::vector<uint8_t>& keys) {
    if (d.state == KD_CSI || d.state == KD_SS3 || d.state == KD_CSI_BRACKET) {
        if (++d.length > MAX_SEQUENCE) {
            d.state = KD_SKIP;
        }
    }
    switch (d.state) {
    case KD_ESC: Escape(d, b, keys); break;
    case KD_ESC_ESC: EscapeEscape(d, b, keys); break;
    case KD_CSI: Csi(d, b, keys); break;
    case KD_CSI_BRACKET: CsiBracket(d, b, keys); break;
    case KD_SS3: Ss3(d, b, keys); break;
    case KD_SKIP: Skip(d, b, keys); break;
    case KD_UTF8: Utf8(d, b, keys); break;
    case KD_MOUSE: Mouse(d, b, keys); break;
    case KD_STRING: String(d, b); break;
    case KD_STRING_ESC: StringEscape(d, b, keys); break;
    default: Ground(d, b, keys); break;
    }
}

void KeyDecodeBytes(KeyDecoder& decoder, const uint8_t* bytes, int count, std::vector<uint8_t>& keys) {
    for (int i = 0; i < count; ++i) KeyDecodeByte(decoder, bytes[i], keys);
}

bool KeyDecodeWaiting(const KeyDecoder& decoder) { return decoder.state != KD_GROUND; }

void KeyDecodeTimeout(KeyDecoder& d, std::vector<uint8_t>& keys) {
    switch (d.state) {
    case KD_ESC:
        keys.push_back(ESC);
        break;
    case KD_SS3:
        // "ESC O" and nothing more was Alt+O (Alt+Shift+o); "ESC ESC O" Alt+Esc before it.
        if (d.length == 0) AltKey(keys, 'O');
        break;
    case KD_STRING:
        // "ESC P" and nothing more was Alt+P, and so on for the other introducers.
        if (d.length == 0) AltKey(keys, d.introducer);
        break;
    default:
        // Alt+Esc and Alt+[ have no PC code; a cut-off sequence, string or character is
        // dropped.
        break;
    }
    KeyDecodeReset(d);
}

int KeyEscWaitMs(const char* escdelay) {
    if (escdelay == nullptr || *escdelay == '\0') return KEY_ESC_TIMEOUT_MS;
    int ms = 0;
    for (const char* p = escdelay; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return KEY_ESC_TIMEOUT_MS;
        ms = ms * 10 + (*p - '0');
        if (ms > KEY_ESC_TIMEOUT_MAX_MS) ms = KEY_ESC_TIMEOUT_MAX_MS;
    }
    return ms;
}

bool KeysHoldEsc(const std::vector<uint8_t>& keys) {
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == 0) {
            ++i;  // the scan code
        } else if (keys[i] == KEY_ESC) {
            return true;
        }
    }
    return false;
}

bool KeyTermIsLinuxConsole(const char* term) {
    return term != nullptr && std::strncmp(term, "linux", 5) == 0;
}
