// The key decoder: a small state machine over the bytes of terminal input.
#include "machine/keydecode.h"

#include "machine/cp437.h"

namespace {

enum State {
    KD_GROUND,       // between keys
    KD_ESC,          // after ESC
    KD_ESC_ESC,      // after ESC ESC: Alt with an escape sequence, or two Esc presses
    KD_CSI,          // after ESC [
    KD_CSI_BRACKET,  // after ESC [ [ (Linux console F1 to F5)
    KD_SS3,          // after ESC O
    KD_SKIP,         // inside a sequence too long to be a key, until its final byte
    KD_UTF8,         // inside a UTF-8 character
};

constexpr uint8_t ESC = 0x1B;
// No key sequence is this long; a longer one is read to its end and dropped.
constexpr int MAX_SEQUENCE = 32;
constexpr int MAX_PARAM_VALUE = 9999;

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
constexpr NavKey KEY_HOME{71, 119, 151};
constexpr NavKey KEY_UP{72, 141, 152};
constexpr NavKey KEY_PGUP{73, 132, 153};
constexpr NavKey KEY_LEFT{75, 115, 155};
constexpr NavKey KEY_RIGHT{77, 116, 157};
constexpr NavKey KEY_END{79, 117, 159};
constexpr NavKey KEY_DOWN{80, 145, 160};
constexpr NavKey KEY_PGDN{81, 118, 161};
constexpr NavKey KEY_INS{82, 146, 162};
constexpr NavKey KEY_DEL{83, 147, 163};

constexpr uint8_t SCAN_SHIFT_TAB = 15;
constexpr uint8_t SCAN_CTRL_AT = 3;  // Ctrl+@ (the NUL character) comes as 0, 3 on the PC

// Scan codes of the letter keys a..z and of the Alt+digit codes 1..9, 0.
constexpr uint8_t LETTER_SCAN[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                     49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
constexpr uint8_t ALT_DIGIT_SCAN[10] = {129, 120, 121, 122, 123, 124, 125, 126, 127, 128};

void Extended(std::vector<uint8_t>& keys, uint8_t scan) {
    keys.push_back(0);
    keys.push_back(scan);
}

bool IsAsciiAlnum(uint8_t b) {
    return (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}

// Alt with a letter or digit key.
void AltKey(std::vector<uint8_t>& keys, uint8_t b) {
    if (b >= '0' && b <= '9') {
        Extended(keys, ALT_DIGIT_SCAN[b - '0']);
    } else {
        Extended(keys, LETTER_SCAN[(b | 0x20) - 'a']);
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
// ("CSI 1;5A"), or the only one in the older form ("SS3 5P").
bool EmitLetterKey(const KeyDecoder& d, uint8_t final, std::vector<uint8_t>& keys) {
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
    // F11, F12 and the rest: the PC's standard keyboard call does not report them.
}

void FinishCsi(const KeyDecoder& d, uint8_t final, std::vector<uint8_t>& keys) {
    if (d.foreign) return;
    if (final == '~') {
        EmitTildeKey(d, keys);
    } else if (final == 'Z') {
        Extended(keys, SCAN_SHIFT_TAB);
    } else {
        EmitLetterKey(d, final, keys);
    }
}

void Ground(KeyDecoder& d, uint8_t b, std::vector<uint8_t>& keys);

// A byte that cannot continue the sequence in progress: the sequence is dropped and the byte
// starts afresh (ESC begins a new sequence; a control byte is a key of its own).
void Interrupt(KeyDecoder& d, uint8_t b, std::vector<uint8_t>& keys) {
    d.state = KD_GROUND;
    Ground(d, b, keys);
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

void Ground(KeyDecoder& d, uint8_t b, std::vector<uint8_t>& keys) {
    if (b == ESC) {
        StartSequence(d, KD_ESC, false);
    } else if (b == 0x00) {
        Extended(keys, SCAN_CTRL_AT);
    } else if (b == 0x7F) {
        keys.push_back(8);  // the terminal's Backspace is DEL; the PC's is BS
    } else if (b < 0x80) {
        keys.push_back(b);
    } else if (b >= 0xC2 && b <= 0xF4) {
        d.state = KD_UTF8;
        d.utf8Left = b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        d.codePoint = b & (b < 0xE0 ? 0x1F : b < 0xF0 ? 0x0F : 0x07);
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
    // A typed character of the PC's upper half (an accented letter, say) is its byte there;
    // characters the PC set lacks, and the control-range pictures, are dropped.
    int pc = UnicodeToCp437(d.codePoint);
    if (pc >= 0x80) keys.push_back(static_cast<uint8_t>(pc));
}

void Escape(KeyDecoder& d, uint8_t b, std::vector<uint8_t>& keys) {
    if (b == '[') {
        StartSequence(d, KD_CSI, false);
    } else if (b == 'O') {
        StartSequence(d, KD_SS3, false);
    } else if (b == ESC) {
        StartSequence(d, KD_ESC_ESC, false);
    } else if (IsAsciiAlnum(b)) {
        AltKey(keys, b);
        d.state = KD_GROUND;
    } else {
        // Esc, then a key that Alt does not turn into a code of its own.
        keys.push_back(ESC);
        Interrupt(d, b, keys);
    }
}

void EscapeEscape(KeyDecoder& d, uint8_t b, std::vector<uint8_t>& keys) {
    if (b == '[') {
        StartSequence(d, KD_CSI, true);
    } else if (b == 'O') {
        StartSequence(d, KD_SS3, true);
    } else {
        // The first ESC was the Esc key; the second starts over with this byte.
        keys.push_back(ESC);
        d.state = KD_ESC;
        Escape(d, b, keys);
    }
}

void Csi(KeyDecoder& d, uint8_t b, std::vector<uint8_t>& keys) {
    if (b == '[' && d.length == 1 && d.paramCount == 0 && !d.foreign) {
        d.state = KD_CSI_BRACKET;
    } else if (TakeParameterByte(d, b)) {
        // kept
    } else if (b >= 0x40 && b <= 0x7E) {
        d.state = KD_GROUND;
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
        if (!d.foreign) EmitLetterKey(d, b, keys);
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

}  // namespace

void KeyDecodeReset(KeyDecoder& decoder) { decoder = KeyDecoder{}; }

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
    case KD_ESC_ESC:
        keys.push_back(ESC);
        keys.push_back(ESC);
        break;
    case KD_CSI:
        // "ESC [" and nothing more was Alt+[, which the PC has no code for: Esc, then "[".
        if (d.length == 0) {
            if (d.alt) keys.push_back(ESC);
            keys.push_back(ESC);
            keys.push_back('[');
        }
        break;
    case KD_SS3:
        // "ESC O" and nothing more was Alt+O (Alt+Shift+o).
        if (d.length == 0) {
            if (d.alt) keys.push_back(ESC);
            AltKey(keys, 'O');
        }
        break;
    default:
        break;  // a cut-off sequence or character: dropped
    }
    KeyDecodeReset(d);
}
