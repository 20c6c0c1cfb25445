// Turns the bytes a terminal sends for key presses into PC key bytes.
//
// A plain key gives its byte (digits and letters as themselves, Enter 13, Esc 27, Backspace 8).
// An extended key gives 0 followed by its PC scan code: arrows, Home, End, PgUp, PgDn, Ins,
// Del, F1 to F10, Alt+letter and Alt+digit, each with the codes the PC gives for Shift, Ctrl
// and Alt. The sequences of xterm and its relatives (VTE, Konsole, kitty, st), the Linux
// console and screen/tmux are understood: CSI, SS3 and "ESC [ [", with xterm's modifier
// parameter, in normal and in application cursor-key and keypad modes. Esc followed at once
// by a key that starts no sequence is that key with Alt: the PC's Alt code where it has one,
// nothing where it has none; so is a character U+00A0..U+00FF, the form xterm's Alt takes by
// default (the key's code plus 0x80), unless the caller says that Alt always comes as Esc. What a terminal sends that is not a key (mouse
// reports, focus events, paste markers, replies to queries, OSC, DCS, APC, PM and SOS
// strings) is read to its end and dropped, as is anything else the decoder does not know;
// it never emits a 0 without its scan code.
//
// The decoder knows nothing of time: a lone Esc and the start of an escape sequence look the
// same until the next byte comes. While KeyDecodeWaiting is true, the caller waits at most
// the Esc wait (KeyEscWaitMs) for more bytes and calls KeyDecodeTimeout when none came.
#pragma once

#include <cstdint>
#include <vector>

/// How long, in milliseconds, a started escape sequence may pause before it counts as keys,
/// unless the environment says otherwise (ESCDELAY).
constexpr int KEY_ESC_TIMEOUT_MS = 25;

/// The longest Esc wait ESCDELAY can ask for, in milliseconds.
constexpr int KEY_ESC_TIMEOUT_MAX_MS = 10000;

/// Numeric parameters kept per sequence; later ones are ignored.
constexpr int KEY_MAX_PARAMS = 4;

/// The decoder's state between bytes. Zero-initialised (or KeyDecodeReset) it is idle.
struct KeyDecoder {
    int state;                    ///< where in a sequence the decoder is (KD_* in keydecode.cpp)
    bool alt;                     ///< an extra ESC came before the sequence: Alt was held
    bool foreign;                 ///< the sequence has a private or intermediate byte: no key
    int params[KEY_MAX_PARAMS];   ///< numeric parameters so far, each at most 9999
    int paramCount;               ///< parameters started so far (0 when none was written)
    int length;                   ///< bytes of the sequence after its introducer
    uint8_t introducer;           ///< the byte after ESC that opened a control string
    int mouseLeft;                ///< characters of an X10 or UTF-8 mouse report still to come
    uint32_t codePoint;           ///< UTF-8 character being assembled
    int utf8Left;                 ///< UTF-8 continuation bytes still expected
    bool linuxConsole;            ///< set by the caller: the input comes from the Linux console
    bool stKeys;                  ///< set by the caller: the input comes from st (see KeyDecodeByte)
    bool digitPadKeys;            ///< set by the caller: the keypad's cursor keys come in its
                                  ///< digits' forms (see KeyDecodeByte)
    bool altKnown;                ///< set by the caller: Alt always comes as an Esc prefix (the
                                  ///< web page knows it), so U+00A0..U+00FF is the character itself
};

/// Puts the decoder back to idle, forgetting any partial sequence (the caller's settings,
/// linuxConsole, stKeys, digitPadKeys and altKnown, are kept).
void KeyDecodeReset(KeyDecoder& decoder);

/// Takes one byte from the terminal and appends the PC key bytes it completes (often none).
/// With stKeys, st's own forms count: in application keypad mode its keypad arrows send
/// "SS3 x", "SS3 r", "SS3 t" and "SS3 v" (elsewhere the keypad's 8, 2, 4 and 6) and "SS3 u"
/// is its centre key, which has no PC code; outside that mode its Ins and Del send "CSI 4h"
/// and "CSI P" (Ctrl+Ins "CSI L", Shift+Del "CSI 2K", Shift+End "CSI K", Ctrl+End "CSI J",
/// Shift+Home "CSI 2J").
/// With digitPadKeys, the forms of rxvt-unicode and mlterm count: in application keypad mode,
/// Num Lock off, their keypad's cursor and editing keys send "SS3 p" to "SS3 y" and "SS3 n",
/// the forms xterm gives the digits and the point (SS3 w Home, x Up, y PgUp, t Left, u the
/// centre key, which has no PC code, v Right, q End, r Down, s PgDn, p Ins, n Del); with Num
/// Lock on their digits come as digits.
void KeyDecodeByte(KeyDecoder& decoder, uint8_t byte, std::vector<uint8_t>& keys);

/// Takes count bytes in order; the same as calling KeyDecodeByte for each.
void KeyDecodeBytes(KeyDecoder& decoder, const uint8_t* bytes, int count, std::vector<uint8_t>& keys);

/// True while the bytes taken so far are a prefix that more bytes could still complete, so
/// that the caller must wait (at most the Esc wait) before calling KeyDecodeTimeout.
bool KeyDecodeWaiting(const KeyDecoder& decoder);

/// No more bytes came in time: settles what is held (a lone ESC is the Esc key; "ESC O" is
/// Alt+O; a cut-off sequence or string is dropped) and appends the resulting key bytes.
void KeyDecodeTimeout(KeyDecoder& decoder, std::vector<uint8_t>& keys);

/// The Esc wait in milliseconds for the value of ESCDELAY (null when unset): its number when
/// it is one (at most KEY_ESC_TIMEOUT_MAX_MS), else KEY_ESC_TIMEOUT_MS.
int KeyEscWaitMs(const char* escdelay);

/// True when the PC key bytes (as KeyDecodeByte appends them) hold the Esc key: a 27 of its
/// own, not a scan code after a 0.
bool KeysHoldEsc(const std::vector<uint8_t>& keys);

/// True when TERM names the Linux console, whose keypad and shifted function keys send forms
/// of their own.
bool KeyTermIsLinuxConsole(const char* term);
