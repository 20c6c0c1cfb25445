// The keyboard's reader on a clock the test turns: the Esc wait, and start-up's replies that
// come late, cut anywhere, among keys typed meanwhile. Time passes only where a step says so.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "machine/terminal/key_reader.h"

namespace {

constexpr int64_t MS = 1000000;

// The colour read back and the device attributes, as xterm answers.
const std::string REPLY = "\x1bP1$r0;48:2::1:2:3m\x1b\\\x1b[?64;1;2c";

/// A reader after start-up at time 0: `early` is what the terminal sent during start-up's
/// wait, with the question asked (a reply owed) or not.
struct Reader {
    Reader(const std::string& early, bool asked) {
        reader.escWaitMs = KEY_ESC_TIMEOUT_MS;
        StartupReplies replies{};
        if (asked) {
            replies = ScanStartupReplies(std::vector<uint8_t>(early.begin(), early.end()));
        } else {
            replies.input.assign(early.begin(), early.end());
        }
        KeyReaderTakeReplies(reader, replies, now);
    }
    /// Bytes come now; what the time decides is settled, as the keyboard does after a read.
    void Send(const std::string& bytes) {
        KeyReaderBytes(reader, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()), now);
        KeyReaderSettle(reader, now);
    }
    /// The clock moves on by ms, and the keyboard wakes then.
    void Advance(int ms) {
        now += ms * MS;
        KeyReaderSettle(reader, now);
    }
    /// The keys so far, as the probe lists them: a plain key as its code, an extended one as
    /// 0:scan.
    std::string Keys() const {
        std::string keys;
        for (size_t i = 0; i < reader.keys.size(); ++i) {
            keys += " ";
            if (reader.keys[i] == 0 && i + 1 < reader.keys.size()) keys += "0:" + std::to_string(reader.keys[++i]);
            else keys += std::to_string(reader.keys[i]);
        }
        return keys;
    }

    KeyReader reader{};
    int64_t now = 0;
};

struct Step {
    const char* bytes;  ///< sent first (nullptr: nothing)
    int thenMs;         ///< then the clock moves on this far
    const char* keys;   ///< the keys so far, after the step
};

struct ReaderCase {
    const char* what;
    bool asked;             ///< start-up asked the colour question: a reply is owed
    std::string early;      ///< what came during start-up's wait
    std::vector<Step> steps;
};

TEST(KeyReader, KeysAndLateRepliesOverTime) {
    const std::string reply = REPLY;
    const ReaderCase cases[] = {
        {"nothing asked: Esc is a key once its wait is over", false, "",
         {{"\x1b", KEY_ESC_TIMEOUT_MS - 1, ""}, {nullptr, 1, " 27"}}},
        {"nothing asked: Esc and a letter at once are Alt with it", false, "", {{"\x1bx", 100, " 0:45"}}},
        {"nothing asked: keys typed during start-up", false, "ab", {{nullptr, 0, " 97 98"}}},
        {"the replies during start-up, keys around them", true, "ab" + reply + "7",
         {{nullptr, 0, " 97 98 55"}, {"\x1b", 30, " 97 98 55 27"}}},
        {"a reply a byte every 30 ms is never keys", true, "",
         {{"\x1b", 30, ""}, {"P", 30, ""}, {"1", 30, ""}, {"$", 30, ""}, {"r", 30, ""}, {"0;48:2::1:2:3m", 30, ""},
          {"\x1b", 30, ""}, {"\\", 30, ""}, {"\x1b", 30, ""}, {"[", 30, ""}, {"?", 30, ""}, {"6", 30, ""},
          {"4;1;2", 30, ""}, {"c", 30, ""}, {"z", 0, " 122"}}},
        {"an arrow key while a reply is owed comes at once", true, "", {{"\x1b[A", 0, " 0:72"}}},
        {"Esc then a letter, apart, while a reply is owed: held, then settled as it came", true, "",
         {{"\x1b", 100, ""}, {"x", 0, " 27 120"}}},
        {"Esc and a letter at once while a reply is owed: Alt with it", true, "",
         {{"\x1bx", 100, " 0:45"}}},
        {"Alt with a letter while a reply is owed", true, "", {{"\x1by", 50, " 0:21"}, {reply.c_str(), 0, " 0:21"}}},
        {"a reply that never ends is awaited only so long", true, "",
         {{"\x1b", STARTUP_LATE_REPLY_MS - 1, ""}, {nullptr, 1, " 27"}}},
        {"the late-reply time counts from start-up; the held Esc then waits its own wait", true, "",
         {{nullptr, STARTUP_LATE_REPLY_MS - 10, ""}, {"\x1b", 10, ""}, {nullptr, KEY_ESC_TIMEOUT_MS - 11, ""},
          {nullptr, 1, " 27"}}},
        {"once every reply came, Esc is a key after its own wait", true, reply,
         {{"\x1b", KEY_ESC_TIMEOUT_MS, " 27"}}},
    };
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        Reader r(c.early, c.asked);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(testing::PrintToString(step.bytes == nullptr ? "" : step.bytes));
            if (step.bytes != nullptr) r.Send(step.bytes);
            r.Advance(step.thenMs);
            EXPECT_EQ(r.Keys(), step.keys) << "at " << r.now / MS << " ms";
        }
    }
}

// A slow link delivers the replies after start-up's wait: cut at every byte, the rest comes
// longer after than the Esc wait. None of it is a key; the key after it is.
TEST(KeyReader, TheRestOfAReplyAfterStartupIsNeverAKey) {
    for (size_t cut = 0; cut <= REPLY.size(); ++cut) {
        SCOPED_TRACE(testing::PrintToString(REPLY.substr(0, cut)) + " | " + testing::PrintToString(REPLY.substr(cut)));
        Reader r(REPLY.substr(0, cut), true);
        r.Advance(60);
        EXPECT_EQ(r.Keys(), "");
        r.Send(REPLY.substr(cut));
        r.Send("z");
        r.Advance(KEY_ESC_TIMEOUT_MS);
        EXPECT_EQ(r.Keys(), " 122");
    }
}

// How long the keyboard may sleep: until the earlier of the Esc wait and the end of the
// late-reply time, rounded up to whole milliseconds, and for ever when nothing waits.
TEST(KeyReader, TheWaitEndsWhenTheNextDecisionIsDue) {
    Reader idle("", false);
    EXPECT_EQ(KeyReaderWaitMs(idle.reader, idle.now), -1);
    idle.Send("\x1b");
    EXPECT_EQ(KeyReaderWaitMs(idle.reader, idle.now), KEY_ESC_TIMEOUT_MS);
    idle.now += 10 * MS + 1;
    EXPECT_EQ(KeyReaderWaitMs(idle.reader, idle.now), KEY_ESC_TIMEOUT_MS - 10);

    Reader owed("", true);
    EXPECT_EQ(KeyReaderWaitMs(owed.reader, owed.now), -1);  // nothing held: no decision due
    owed.Advance(STARTUP_LATE_REPLY_MS - 5);
    owed.Send("\x1b");  // held as the start of a reply
    EXPECT_EQ(KeyReaderWaitMs(owed.reader, owed.now), 5);
    owed.Advance(5);  // no reply after all: an Esc, with what is left of its wait
    EXPECT_EQ(KeyReaderWaitMs(owed.reader, owed.now), KEY_ESC_TIMEOUT_MS - 5);
    owed.Advance(KEY_ESC_TIMEOUT_MS - 5);
    EXPECT_EQ(owed.Keys(), " 27");
    EXPECT_EQ(KeyReaderWaitMs(owed.reader, owed.now), -1);

    // Both at once: an Esc for the decoder, and another held as a reply's start.
    Reader both("", true);
    both.Send("\x1b\x1b");
    EXPECT_EQ(KeyReaderWaitMs(both.reader, both.now), KEY_ESC_TIMEOUT_MS);
    both.Advance(KEY_ESC_TIMEOUT_MS);
    EXPECT_EQ(both.Keys(), " 27");
    EXPECT_EQ(KeyReaderWaitMs(both.reader, both.now), STARTUP_LATE_REPLY_MS - KEY_ESC_TIMEOUT_MS);
}

}  // namespace
