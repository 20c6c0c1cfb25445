// The start-up round trip with the terminal: the request to become one row taller, and the
// question whether it shows 24-bit colour. Building the request and sorting the replies out
// of what the terminal sends are pure; StartupRoundTrip (startup.h) does the waiting.
//
// The replies the request provokes, which may also arrive after the wait is over:
//   DCS Ps $ r Pt ST     the colour read back (DECRQSS for SGR), Ps 0 or 1, Pt SGR
//                        parameters ending in "m", ST as ESC backslash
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

/// Sorted replies.
struct StartupReplies {
    bool answered;               ///< the device attributes came: every reply is in
    bool readsBackRgb;           ///< the colour read back is the 24-bit colour that was set
    std::vector<uint8_t> input;  ///< bytes that are not whole replies (keys typed meanwhile), in order
};

/// The window-size request: CSI 8 ; rows ; cols t.
std::string WindowSizeRequest(int cols, int rows);

/// The bytes that ask what `ask` says; for a colour question they end with the device
/// attributes request, whose reply comes after all others, and leave the colours reset.
std::string StartupRequest(const StartupAsk& ask);

/// Takes out of the bytes read since the request the whole replies it provokes, and keeps
/// everything else, a reply cut short included, as input.
StartupReplies ScanStartupReplies(const std::vector<uint8_t>& bytes);
