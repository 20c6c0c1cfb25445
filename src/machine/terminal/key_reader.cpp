// The keyboard's bytes, Esc wait and late replies, on the time the caller gives.
#include "machine/terminal/key_reader.h"

namespace {

constexpr int64_t NS_PER_MS = 1000000;

int CeilMs(int64_t ns) { return ns <= 0 ? 0 : static_cast<int>((ns + NS_PER_MS - 1) / NS_PER_MS); }

// Milliseconds left before a started escape sequence counts as keys; -1 when none is held.
int EscapeTimeLeft(const KeyReader& r, int64_t nowNs) {
    if (!KeyDecodeWaiting(r.decoder)) return -1;
    return CeilMs(static_cast<int64_t>(r.escWaitMs) * NS_PER_MS - (nowNs - r.lastByteNs));
}

void SettleEscape(KeyReader& r, int64_t nowNs) {
    if (EscapeTimeLeft(r, nowNs) == 0) KeyDecodeTimeout(r.decoder, r.keys);
}

// Milliseconds left before a held start of a start-up reply counts as keys; -1 when none is
// held.
int ReplyTimeLeft(const KeyReader& r, int64_t nowNs) {
    if (!r.replies.owed || r.replies.held.empty()) return -1;
    return CeilMs(r.repliesUntilNs - nowNs);
}

// The keys among the replies' input so far go to the decoder.
void DecodeRepliesInput(KeyReader& r, size_t from, size_t count) {
    KeyDecodeBytes(r.decoder, r.replies.input.data() + from, static_cast<int>(count), r.keys);
}

// Once the time for late replies is up, what is held of one is keys after all, settled as
// the decoder would have settled them when they came.
void StopAwaitingLateReply(KeyReader& r, int64_t nowNs) {
    if (!r.replies.owed || nowNs < r.repliesUntilNs) return;
    StopAwaitingReplies(r.replies);
    DecodeRepliesInput(r, 0, r.replies.input.size());
    r.replies.input.clear();
    SettleEscape(r, nowNs);
}

}  // namespace

void KeyReaderTakeReplies(KeyReader& r, const StartupReplies& replies, int64_t nowNs) {
    r.replies = replies;
    r.repliesUntilNs = nowNs + static_cast<int64_t>(STARTUP_LATE_REPLY_MS) * NS_PER_MS;
    r.lastByteNs = nowNs;
    DecodeRepliesInput(r, 0, r.replies.input.size());
    r.replies.input.clear();
}

void KeyReaderBytes(KeyReader& r, const uint8_t* bytes, int count, int64_t nowNs) {
    StopAwaitingLateReply(r, nowNs);
    if (!r.replies.owed) {
        KeyDecodeBytes(r.decoder, bytes, count, r.keys);
        r.lastByteNs = nowNs;
        return;
    }
    std::vector<uint8_t>& input = r.replies.input;
    bool heldFromBefore = !r.replies.held.empty();
    for (int i = 0; i < count; ++i) {
        const size_t released = ScanStartupByte(r.replies, bytes[i]);
        if (released > 0 && heldFromBefore) {
            // An Esc held from an earlier read is keys after all: settled by the time it came.
            DecodeRepliesInput(r, 0, released);
            SettleEscape(r, nowNs);
            DecodeRepliesInput(r, released, input.size() - released);
        } else {
            DecodeRepliesInput(r, 0, input.size());
        }
        input.clear();
        if (released > 0 || r.replies.held.empty()) heldFromBefore = false;
    }
    r.lastByteNs = nowNs;
}

void KeyReaderSettle(KeyReader& r, int64_t nowNs) {
    StopAwaitingLateReply(r, nowNs);
    SettleEscape(r, nowNs);
}

int KeyReaderWaitMs(const KeyReader& r, int64_t nowNs) {
    const int escape = EscapeTimeLeft(r, nowNs);
    const int reply = ReplyTimeLeft(r, nowNs);
    if (escape < 0) return reply;
    if (reply < 0) return escape;
    return escape < reply ? escape : reply;
}
