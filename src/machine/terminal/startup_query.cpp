// The start-up request and its replies.
#include "machine/terminal/startup_query.h"

#include <cstring>

#include "machine/console.h"
#include "machine/terminal/frame.h"

namespace {

constexpr uint8_t ESC = 0x1b;

// A 24-bit background that no palette holds, so that a terminal without 24-bit colour
// reports something else (a palette index) when asked what it has.
constexpr char PROBE_RGB_SGR[] = "48;2;1;2;3";
constexpr int PROBE_RGB[3] = {1, 2, 3};

constexpr char ASK_SGR[] = "\x1bP$qm\x1b\\";  // DECRQSS: report the current SGR
constexpr char ASK_NAME[] = "\x1bP+q544e\x1b\\";  // XTGETTCAP: the terminal's name (TN, in hex)
constexpr char NAME_CAPABILITY[] = "TN";
// Terminals that draw 24-bit colour yet read such a colour back as a palette entry (one near
// an entry of theirs) or not at all (any other), known by the name they give: the name or
// one of its variants ("mlterm-256color").
constexpr const char* RGB_BY_NAME[] = {"mlterm"};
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

// Where in a reply the scan is.
enum ReplyState {
    RS_GROUND,      // between replies
    RS_ESC,         // after ESC
    RS_CSI,         // after ESC [
    RS_ATTRIBUTES,  // inside CSI ? Ps ; ... c
    RS_DCS,         // inside DCS ... ST
    RS_DCS_ESC,     // after ESC inside the DCS string: "\" ends it
};

// No reply is this long; longer, it is none of ours.
constexpr size_t MAX_REPLY = 256;

// True when a whole DCS string (ESC P ... ESC \) is the colour read back as set: Ps $ r Pt.
bool ReadsBackProbe(const std::vector<uint8_t>& dcs) {
    for (size_t k = 2; k + 1 < dcs.size() - 2; ++k) {
        if (dcs[k] == '$' && dcs[k + 1] == 'r' && HoldsProbeRgb(SgrNumbers(dcs, k + 2, dcs.size() - 2))) return true;
    }
    return false;
}

// Hex digits two by two as the bytes they stand for; false when they are not that.
bool Unhex(const std::vector<uint8_t>& bytes, size_t begin, size_t end, std::string& text) {
    if ((end - begin) % 2 != 0) return false;
    auto value = [](uint8_t c) {
        if (c >= '0' && c <= '9') return c - '0';
        if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') return (c | 0x20) - 'a' + 10;
        return -1;
    };
    text.clear();
    for (size_t i = begin; i < end; i += 2) {
        const int high = value(bytes[i]);
        const int low = value(bytes[i + 1]);
        if (high < 0 || low < 0) return false;
        text += static_cast<char>(high * 16 + low);
    }
    return true;
}

// True when a whole DCS string (ESC P ... ESC \) is the terminal's name (1 + r, the
// capability and its value in hex, split by "=") and names one of RGB_BY_NAME.
bool NamesRgbTerminal(const std::vector<uint8_t>& dcs) {
    const size_t end = dcs.size() - 2;
    if (end < 5 || dcs[2] != '1' || dcs[3] != '+' || dcs[4] != 'r') return false;
    size_t equals = 5;
    while (equals < end && dcs[equals] != '=') ++equals;
    std::string capability, name;
    if (equals == end || !Unhex(dcs, 5, equals, capability) || capability != NAME_CAPABILITY ||
        !Unhex(dcs, equals + 1, end, name))
        return false;
    for (const char* known : RGB_BY_NAME) {
        const size_t length = std::strlen(known);
        if (name.compare(0, length, known) == 0 && (name.size() == length || name[length] == '-')) return true;
    }
    return false;
}

// Adds b to the reply under way; false when that would make it longer than any reply.
bool Hold(std::vector<uint8_t>& held, uint8_t b) {
    if (held.size() >= MAX_REPLY) return false;
    held.push_back(b);
    return true;
}

// The held start proves to be no reply: a start of two bytes at most (ESC, ESC [, ESC P) may be
// keys and goes to input; a longer one was a reply cut short and is dropped. Returns how many
// bytes went to input.
size_t Abandon(StartupReplies& r) {
    size_t released = 0;
    if (r.held.size() <= 2) {
        r.input.insert(r.input.end(), r.held.begin(), r.held.end());
        released = r.held.size();
    }
    r.held.clear();
    r.state = RS_GROUND;
    return released;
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
        out += ASK_NAME;
        out += ASK_ATTRIBUTES;
    }
    return out;
}

size_t ScanStartupByte(StartupReplies& r, uint8_t b) {
    if (!r.owed) {
        r.input.push_back(b);
        return 0;
    }
    switch (r.state) {
    case RS_ESC:
        if (b == 'P' || b == '[') {
            r.held.push_back(b);
            r.state = b == 'P' ? RS_DCS : RS_CSI;
            return 0;
        }
        break;
    case RS_CSI:
        if (b == '?') {
            r.held.push_back(b);
            r.state = RS_ATTRIBUTES;
            return 0;
        }
        break;
    case RS_ATTRIBUTES:
        if (b == 'c') {
            // The last reply: all are in.
            r.held.clear();
            r.state = RS_GROUND;
            r.answered = true;
            r.owed = false;
            return 0;
        }
        if (((b >= '0' && b <= '9') || b == ';') && Hold(r.held, b)) return 0;
        break;
    case RS_DCS:
        if (b == ESC) {
            r.held.push_back(b);
            r.state = RS_DCS_ESC;
            return 0;
        }
        if (b >= 0x20 && b <= 0x7E && Hold(r.held, b)) return 0;
        break;
    case RS_DCS_ESC:
        if (b == '\\') {
            r.held.push_back(b);
            if (ReadsBackProbe(r.held) || NamesRgbTerminal(r.held)) r.readsBackRgb = true;
            r.held.clear();
            r.state = RS_GROUND;
            return 0;
        }
        // ESC cuts the string short and may begin a reply of its own.
        r.held.pop_back();
        {
            const size_t released = Abandon(r);
            ScanStartupByte(r, ESC);
            return released + ScanStartupByte(r, b);
        }
    default:
        if (b == ESC) {
            r.held.assign(1, b);
            r.state = RS_ESC;
        } else {
            r.input.push_back(b);
        }
        return 0;
    }
    // No reply goes on this way: the byte starts afresh.
    const size_t released = Abandon(r);
    return released + ScanStartupByte(r, b);
}

void StopAwaitingReplies(StartupReplies& r) {
    r.input.insert(r.input.end(), r.held.begin(), r.held.end());
    r.held.clear();
    r.state = RS_GROUND;
    r.owed = false;
}

ResizeFollow FollowResize(int askedCols, bool answered, int cols, int rows, int64_t sinceRequestMs) {
    const bool asAsked = cols == askedCols && rows == SCREEN_ROWS;
    if (answered) return asAsked ? RESIZE_PENDING : RESIZE_FORGET;
    const bool stillAsBefore = cols == askedCols && rows == FRAME_MIN_ROWS;
    const bool answerTime = sinceRequestMs <= RESIZE_ANSWER_MS;
    if (asAsked && answerTime) return RESIZE_ANSWERED;
    return stillAsBefore && answerTime ? RESIZE_PENDING : RESIZE_FORGET;
}

StartupReplies ScanStartupReplies(const std::vector<uint8_t>& bytes) {
    StartupReplies r{};
    r.owed = true;
    for (uint8_t b : bytes) ScanStartupByte(r, b);
    return r;
}
