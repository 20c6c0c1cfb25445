// Terminal bytes to PC keys over time: the key decoder with its Esc wait, and start-up's
// replies still owed, whose late bytes are kept from the keys. Pure: the caller reads its
// clock and passes the time in, so that tests set the time themselves.
#pragma once

#include <cstdint>
#include <vector>

#include "machine/keydecode.h"
#include "machine/terminal/startup_query.h"

struct KeyReader {
    KeyDecoder decoder;         ///< partial escape sequence or character between reads
    int escWaitMs;              ///< how long a started escape sequence may pause (ESCDELAY)
    std::vector<uint8_t> keys;  ///< decoded keys the caller has not taken yet
    int64_t lastByteNs;         ///< when the last bytes came, for the Esc wait
    StartupReplies replies;     ///< start-up's replies, while one is still owed
    int64_t repliesUntilNs;     ///< after this time none is awaited any more
};

/// Takes start-up's replies at nowNs: the keys among what the terminal sent meanwhile are
/// decoded, and a reply still owed is awaited until STARTUP_LATE_REPLY_MS from now.
void KeyReaderTakeReplies(KeyReader& reader, const StartupReplies& replies, int64_t nowNs);

/// Bytes the terminal sent, come at nowNs. While a start-up reply is owed its bytes are taken
/// out first: a reply that arrives late, even a byte at a time, is never read as keys.
void KeyReaderBytes(KeyReader& reader, const uint8_t* bytes, int count, int64_t nowNs);

/// Settles what time has decided by nowNs: a held start of a reply whose time is up is keys
/// after all, and a lone Esc whose wait is over is Esc.
void KeyReaderSettle(KeyReader& reader, int64_t nowNs);

/// Milliseconds from nowNs until KeyReaderSettle may decide something (rounded up); -1 when
/// nothing waits on time.
int KeyReaderWaitMs(const KeyReader& reader, int64_t nowNs);
