// The start-up round trip with the terminal: the request to become one row taller, and the
// question whether it shows 24-bit colour. Building the request and sorting the replies out
// of what the terminal sends are pure; StartupRoundTrip (startup.h) does the waiting.
//
// The replies the request provokes, which may also arrive after the wait is over, cut
// anywhere (a slow link), and are then sorted from the keys by the keyboard:
//   DCS Ps $ r Pt ST     the colour read back (DECRQSS for SGR), Ps 0 or 1, Pt SGR
//                        parameters ending in "m", ST as ESC backslash
//   DCS Ps + r Pt ST     the terminal's name (XTGETTCAP for TN), Ps 1 and Pt "544E=" and
//                        the name in hex, or Ps 0 where it does not say
//   CSI ? Ps ; ... c     the device attributes, the terminal's last reply
// The window-size request has no reply.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// How long start-up waits, in all, for the replies and for the window to change its size.
constexpr int STARTUP_WAIT_MS = 50;

/// What the start-up round trip asks.
struct StartupAsk {
    bool rgb;        ///< whether the terminal shows 24-bit colour: set one, read it back
    int resizeCols;  ///< > 0: ask the window to become resizeCols x 25
};

/// How long, after start-up, a reply still owed is awaited: bytes that may belong to it are
/// held back from the keys until then (a slow link delivers replies late, a byte at a time).
constexpr int STARTUP_LATE_REPLY_MS = 2000;

/// The replies sorted from what else the terminal sends, one byte at a time, from the request
/// on: during start-up's wait, and after it while a reply is still owed.
struct StartupReplies {
    bool owed;                   ///< the device attributes were asked for and have not come
    bool answered;               ///< the device attributes came: every reply is in
    bool readsBackRgb;           ///< the colour read back is the 24-bit colour that was set, or
                                 ///< the terminal names itself as one that draws such colours
                                 ///< but reads them back otherwise (mlterm)
    int state;                   ///< where in a reply the scan is (RS_* in startup_query.cpp)
    std::vector<uint8_t> held;   ///< the start of what may be a reply, held until it is told
    std::vector<uint8_t> input;  ///< bytes that are no reply (keys typed meanwhile), in order
};

/// The window-size request: CSI 8 ; rows ; cols t.
std::string WindowSizeRequest(int cols, int rows);

/// How long after the window-size request a window that becomes the size asked counts as the
/// terminal's answer; later, it is the user's own doing, and nothing of it is undone.
constexpr int64_t RESIZE_ANSWER_MS = 2000;

/// What the window's size says about the request to make it askedCols x 25.
enum ResizeFollow {
    RESIZE_PENDING,   ///< nothing told yet: the window is as before, or as answered and still so
    RESIZE_ANSWERED,  ///< the terminal did as asked: the end gives the window its size back
    RESIZE_FORGET,    ///< the size is the user's (or the time is up): nothing is undone
};

/// The request's fate once the window is cols x rows, sinceRequestMs after the request;
/// `answered` when the window did as asked before.
ResizeFollow FollowResize(int askedCols, bool answered, int cols, int rows, int64_t sinceRequestMs);

/// The bytes that ask what `ask` says; for a colour question (a colour set and read back,
/// and the terminal's name) they end with the device attributes request, whose reply comes
/// after all others, and leave the colours reset.
std::string StartupRequest(const StartupAsk& ask);

/// Takes one byte the terminal sent. While a reply is owed, a byte of a reply is taken in and
/// dropped, and the start of what may be one is held; anything else goes to input, after a
/// held start that this byte shows to be no reply (ESC, "ESC [" or "ESC P": keys typed; a
/// longer start was a reply's and is dropped). When nothing is owed, every byte goes to input.
/// Returns how many held bytes went to input ahead of this byte's.
size_t ScanStartupByte(StartupReplies& replies, uint8_t byte);

/// Nothing more is awaited: what is held goes to input, as keys.
void StopAwaitingReplies(StartupReplies& replies);

/// The replies among bytes read since the request, a reply being owed: whole replies taken
/// out, the start of one at the end held, everything else kept as input.
StartupReplies ScanStartupReplies(const std::vector<uint8_t>& bytes);
