// Turns the bytes a terminal sends for key presses into PC key bytes.
//
// A plain key gives its byte (digits and letters as themselves, Enter 13, Esc 27, Backspace 8).
// An extended key gives 0 followed by its PC scan code: arrows, Home, End, PgUp, PgDn, Ins,
// Del, F1 to F10, Alt+letter and Alt+digit, each with the codes the PC gives for Shift, Ctrl
// and Alt. The sequences of xterm, the Linux console and screen/tmux are understood (CSI, SS3
// and "ESC [ [", with xterm's modifier parameter). Anything else is dropped; the decoder never
// emits a 0 without its scan code.
//
// The decoder knows nothing of time: a lone Esc and the start of an escape sequence look the
// same until the next byte comes. While KeyDecodeWaiting is true, the caller waits at most
// KEY_ESC_TIMEOUT_MS for more bytes and calls KeyDecodeTimeout when none came.
#pragma once

#include <cstdint>
#include <vector>

/// How long, in milliseconds, a started escape sequence may pause before it counts as keys.
constexpr int KEY_ESC_TIMEOUT_MS = 25;

/// Numeric parameters kept per sequence; later ones are ignored.
constexpr int KEY_MAX_PARAMS = 4;

/// The decoder's state between bytes. Zero-initialised (or KeyDecodeReset) it is idle.
struct KeyDecoder {
    int state;                    ///< where in a sequence the decoder is (KD_* in keydecode.cpp)
    bool alt;                     ///< an extra ESC came before the sequence: Alt was held
    bool foreign;                 ///< the sequence has a private or intermediate byte: no key
    int params[KEY_MAX_PARAMS];   ///< numeric parameters so far, each at most 9999
    int paramCount;               ///< parameters started so far (0 when none was written)
    int length;                   ///< bytes of the sequence after ESC, to end runaway ones
    uint32_t codePoint;           ///< UTF-8 character being assembled
    int utf8Left;                 ///< UTF-8 continuation bytes still expected
};

/// Puts the decoder back to idle, forgetting any partial sequence.
void KeyDecodeReset(KeyDecoder& decoder);

/// Takes one byte from the terminal and appends the PC key bytes it completes (often none).
void KeyDecodeByte(KeyDecoder& decoder, uint8_t byte, std::vector<uint8_t>& keys);

/// Takes count bytes in order; the same as calling KeyDecodeByte for each.
void KeyDecodeBytes(KeyDecoder& decoder, const uint8_t* bytes, int count, std::vector<uint8_t>& keys);

/// True while the bytes taken so far are a prefix that more bytes could still complete, so
/// that the caller must wait (at most KEY_ESC_TIMEOUT_MS) before calling KeyDecodeTimeout.
bool KeyDecodeWaiting(const KeyDecoder& decoder);

/// No more bytes came in time: settles what is held (a lone ESC is the Esc key; "ESC O" is
/// Alt+O; a cut-off sequence is dropped) and appends the resulting key bytes.
void KeyDecodeTimeout(KeyDecoder& decoder, std::vector<uint8_t>& keys);
