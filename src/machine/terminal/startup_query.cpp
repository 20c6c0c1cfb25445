// The start-up request and its replies.
#include "machine/terminal/startup_query.h"

#include "machine/console.h"

namespace {

constexpr uint8_t ESC = 0x1b;

// A 24-bit background that no palette holds, so that a terminal without 24-bit colour
// reports something else (a palette index) when asked what it has.
constexpr char PROBE_RGB_SGR[] = "48;2;1;2;3";
constexpr int PROBE_RGB[3] = {1, 2, 3};

constexpr char ASK_SGR[] = "\x1bP$qm\x1b\\";  // DECRQSS: report the current SGR
constexpr char ASK_ATTRIBUTES[] = "\x1b[c";   // primary device attributes
constexpr char RESET_COLOURS[] = "\x1b[0m";

// The SGR parameters as numbers (-1 for an empty one), split at ';' and ':'.
std::vector<int> SgrNumbers(const std::vector<uint8_t>& bytes, size_t begin, size_t end) {
    std::vector<int> numbers{-1};
    for (size_t i = begin; i < end; ++i) {
        const uint8_t c = bytes[i];
        if (c == ';' || c == ':') {
            numbers.push_back(-1);
        } else if (c >= '0' && c <= '9' && numbers.back() < 100000) {
            numbers.back() = (numbers.back() < 0 ? 0 : numbers.back() * 10) + (c - '0');
        }
    }
    return numbers;
}

// True when the SGR parameters hold the probe's background: 48, 2, then its three channels,
// either at once (48;2;r;g;b) or after a colour space (48:2:id:r:g:b, id often empty).
bool HoldsProbeRgb(const std::vector<int>& n) {
    for (size_t i = 0; i + 4 < n.size(); ++i) {
        if (n[i] != 48 || n[i + 1] != 2) continue;
        for (size_t first : {i + 2, i + 3}) {
            if (first + 2 < n.size() && n[first] == PROBE_RGB[0] && n[first + 1] == PROBE_RGB[1] &&
                n[first + 2] == PROBE_RGB[2])
                return true;
        }
    }
    return false;
}

// The end of a DCS string that starts at `at` (ESC P): the index after its ST, or 0 when the
// string is not complete yet.
size_t DcsEnd(const std::vector<uint8_t>& b, size_t at) {
    for (size_t i = at + 2; i + 1 < b.size(); ++i) {
        if (b[i] == ESC) return b[i + 1] == '\\' ? i + 2 : 0;
    }
    return 0;
}

// The end of a device attributes reply that starts at `at` (ESC [ ?): the index after its
// final 'c', or 0 when it is not one or not complete.
size_t AttributesEnd(const std::vector<uint8_t>& b, size_t at) {
    for (size_t i = at + 3; i < b.size(); ++i) {
        if (b[i] == 'c') return i + 1;
        if (!((b[i] >= '0' && b[i] <= '9') || b[i] == ';')) return 0;
    }
    return 0;
}

}  // namespace

std::string WindowSizeRequest(int cols, int rows) {
    return "\x1b[8;" + std::to_string(rows) + ";" + std::to_string(cols) + "t";
}

std::string StartupRequest(const StartupAsk& ask) {
    std::string out;
    if (ask.resizeCols > 0) out += WindowSizeRequest(ask.resizeCols, SCREEN_ROWS);
    if (ask.rgb) {
        out += "\x1b[";
        out += PROBE_RGB_SGR;
        out += 'm';
        out += ASK_SGR;
        out += RESET_COLOURS;
        out += ASK_ATTRIBUTES;
    }
    return out;
}

StartupReplies ScanStartupReplies(const std::vector<uint8_t>& bytes) {
    StartupReplies r{};
    size_t i = 0;
    while (i < bytes.size()) {
        const bool escape = bytes[i] == ESC && i + 1 < bytes.size();
        if (escape && bytes[i + 1] == 'P') {
            if (const size_t end = DcsEnd(bytes, i); end != 0) {
                // Ps $ r Pt: the report; anything else in a DCS is not ours, but not keys either.
                for (size_t k = i + 2; k + 1 < end - 2; ++k) {
                    if (bytes[k] == '$' && bytes[k + 1] == 'r' && HoldsProbeRgb(SgrNumbers(bytes, k + 2, end - 2)))
                        r.readsBackRgb = true;
                }
                i = end;
                continue;
            }
        } else if (escape && i + 2 < bytes.size() && bytes[i + 1] == '[' && bytes[i + 2] == '?') {
            if (const size_t end = AttributesEnd(bytes, i); end != 0) {
                r.answered = true;
                i = end;
                continue;
            }
        }
        r.input.push_back(bytes[i]);
        ++i;
    }
    return r;
}
