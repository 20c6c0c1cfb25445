// The key decoder: terminal byte sequences to PC key bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "machine/keydecode.h"

namespace {

using Keys = std::vector<uint8_t>;

// Extended key: 0 then the scan code.
Keys X(uint8_t scan) { return {0, scan}; }
Keys operator+(Keys a, const Keys& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Keys K(const std::string& plain) { return Keys(plain.begin(), plain.end()); }

struct DecodeCase {
    const char* what;
    std::string bytes;  ///< what the terminal sends
    bool timeout;       ///< the Esc timeout passes after the bytes
    Keys keys;          ///< PC key bytes expected
};

Keys Decode(const std::string& bytes, bool timeout) {
    KeyDecoder d{};
    Keys keys;
    for (char b : bytes) KeyDecodeByte(d, static_cast<uint8_t>(b), keys);
    if (timeout && KeyDecodeWaiting(d)) KeyDecodeTimeout(d, keys);
    return keys;
}

const DecodeCase CASES[] = {
    // Plain keys.
    {"digits_letters", "15azAZ", false, K("15azAZ")},
    {"enter", "\r", false, {13}},
    {"backspace_del", "\x7f\x08", false, {8, 8}},
    {"tab_and_ctrl_letters", "\t\x01\x1a", false, {9, 1, 26}},
    {"ctrl_at", std::string("\0", 1), false, X(3)},
    {"utf8_accent", "\xc3\xa9", false, {0x82}},       // é is 130 on the PC
    {"utf8_box", "\xe2\x95\x90", false, {0xCD}},      // ═
    {"utf8_not_on_pc", "\xe2\x82\xac" "a", false, K("a")},  // € has no PC byte
    {"utf8_overlong_ascii", "\xe0\x81\x81", false, {}},
    {"utf8_stray_continuation", "\x80\xbf" "1", false, K("1")},
    {"utf8_cut_by_key", "\xc3" "1", false, K("1")},
    // Esc.
    {"lone_esc", "\x1b", true, {27}},
    {"esc_esc", "\x1b\x1b", true, {27, 27}},
    {"esc_then_enter", "\x1b\r", false, {27, 13}},
    {"esc_then_punct", "\x1b-", false, {27, '-'}},
    {"three_escs", "\x1b\x1b\x1b", true, {27, 27, 27}},
    // Alt.
    {"alt_letters", "\x1b" "a" "\x1b" "Z" "\x1b" "q", false, X(30) + X(44) + X(16)},
    {"alt_digits", "\x1b" "1" "\x1b" "9" "\x1b" "0", false, X(120) + X(128) + X(129)},
    {"alt_O_alone", "\x1bO", true, X(24)},
    {"alt_bracket_alone", "\x1b[", true, {27, '['}},
    {"esc_then_alt", "\x1b\x1bx", false, Keys{27} + X(45)},
    // Arrows and editing keys: xterm (CSI and SS3), Linux console, screen/tmux, rxvt.
    {"arrows_csi", "\x1b[A\x1b[B\x1b[C\x1b[D", false, X(72) + X(80) + X(77) + X(75)},
    {"arrows_ss3", "\x1bOA\x1bOB\x1bOC\x1bOD", false, X(72) + X(80) + X(77) + X(75)},
    {"home_end_letters", "\x1b[H\x1b[F\x1bOH\x1bOF", false, X(71) + X(79) + X(71) + X(79)},
    {"home_end_tilde", "\x1b[1~\x1b[4~\x1b[7~\x1b[8~", false, X(71) + X(79) + X(71) + X(79)},
    {"ins_del_pgup_pgdn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", false, X(82) + X(83) + X(73) + X(81)},
    // Function keys.
    {"f1_f4_ss3", "\x1bOP\x1bOQ\x1bOR\x1bOS", false, X(59) + X(60) + X(61) + X(62)},
    {"f1_f5_vt220", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", false, X(59) + X(60) + X(61) + X(62) + X(63)},
    {"f1_f5_linux", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", false, X(59) + X(60) + X(61) + X(62) + X(63)},
    {"f6_f10", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", false, X(64) + X(65) + X(66) + X(67) + X(68)},
    {"f11_f12_not_reported", "\x1b[23~\x1b[24~" "1", false, K("1")},
    // Modifiers: xterm's parameter, the PC's codes (Alt before Ctrl; Shift leaves grey keys).
    {"shift_arrow", "\x1b[1;2A", false, X(72)},
    {"ctrl_arrows", "\x1b[1;5A\x1b[1;5B\x1b[1;5C\x1b[1;5D", false, X(141) + X(145) + X(116) + X(115)},
    {"alt_arrows", "\x1b[1;3A\x1b[1;3D", false, X(152) + X(155)},
    {"ctrl_alt_is_alt", "\x1b[1;7C", false, X(157)},
    {"meta_is_alt", "\x1b[1;9H", false, X(151)},
    {"ctrl_home_end", "\x1b[1;5H\x1b[1;5F", false, X(119) + X(117)},
    {"ctrl_pgup_pgdn", "\x1b[5;5~\x1b[6;5~", false, X(132) + X(118)},
    {"alt_ins_del", "\x1b[2;3~\x1b[3;3~", false, X(162) + X(163)},
    {"shift_f1_f10", "\x1b[1;2P\x1b[21;2~", false, X(84) + X(93)},
    {"ctrl_f1_f10", "\x1b[1;5P\x1b[21;5~", false, X(94) + X(103)},
    {"alt_f1_f10", "\x1b[1;3P\x1b[21;3~", false, X(104) + X(113)},
    {"old_ss3_modifier", "\x1bO5P", false, X(94)},
    {"esc_prefixed_alt_arrow", "\x1b\x1b[A", false, X(152)},
    {"esc_prefixed_alt_f1", "\x1b\x1bOP", false, X(104)},
    {"linux_alt_f1", "\x1b\x1b[[A", false, X(104)},
    {"shift_tab", "\x1b[Z", false, X(15)},
    // Garbage and sequences that are not keys.
    {"unknown_final", "\x1b[1;5X" "2", false, K("2")},
    {"private_report", "\x1b[?1;2c" "3", false, K("3")},
    {"mouse_sgr", "\x1b[<0;10;5M" "4", false, K("4")},
    {"intermediate", "\x1b[1 q" "5", false, K("5")},
    {"empty_tilde", "\x1b[~" "6", false, K("6")},
    {"huge_parameter", "\x1b[99999999999999;5A", false, X(141)},
    {"many_parameters", "\x1b[1;2;3;4;5;6;7;8~" "7", false, X(71) + K("7")},
    {"esc_cancels_sequence", "\x1b[1;\x1b[B", false, X(80)},
    {"control_cancels_sequence", "\x1b[12\r", false, {13}},
    {"cut_sequence_dropped", "\x1b[1;5", true, {}},
    {"cut_linux_dropped", "\x1b[[", true, {}},
    {"linux_bad_letter", "\x1b[[Z" "8", false, K("8")},
    {"runaway_sequence_skipped",
     "\x1b[" + std::string(200, '1') + "A" "9", false, K("9")},
};

class KeyDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(KeyDecode, AllAtOnce) {
    const DecodeCase& c = GetParam();
    EXPECT_EQ(Decode(c.bytes, c.timeout), c.keys);
}

TEST_P(KeyDecode, SplitReadsGiveTheSameKeys) {
    // Reads can cut a sequence anywhere; without a timeout in between nothing changes.
    const DecodeCase& c = GetParam();
    for (size_t cut = 1; cut < c.bytes.size(); ++cut) {
        KeyDecoder d{};
        Keys keys;
        std::string first = c.bytes.substr(0, cut), second = c.bytes.substr(cut);
        KeyDecodeBytes(d, reinterpret_cast<const uint8_t*>(first.data()), static_cast<int>(first.size()), keys);
        KeyDecodeBytes(d, reinterpret_cast<const uint8_t*>(second.data()), static_cast<int>(second.size()), keys);
        if (c.timeout && KeyDecodeWaiting(d)) KeyDecodeTimeout(d, keys);
        EXPECT_EQ(keys, c.keys) << "cut at " << cut;
    }
}

INSTANTIATE_TEST_SUITE_P(Sequences, KeyDecode, ::testing::ValuesIn(CASES),
                         [](const auto& param_info) { return std::string(param_info.param.what); });

TEST(KeyDecodeTiming, WaitsOnlyWhileASequenceCouldGoOn) {
    KeyDecoder d{};
    Keys keys;
    KeyDecodeByte(d, 'a', keys);
    EXPECT_FALSE(KeyDecodeWaiting(d));
    KeyDecodeByte(d, 0x1b, keys);
    EXPECT_TRUE(KeyDecodeWaiting(d));
    EXPECT_EQ(keys, K("a"));  // the Esc is held back
    KeyDecodeByte(d, '[', keys);
    KeyDecodeByte(d, '1', keys);
    EXPECT_TRUE(KeyDecodeWaiting(d));
    KeyDecodeByte(d, '~', keys);
    EXPECT_FALSE(KeyDecodeWaiting(d));
    EXPECT_EQ(keys, K("a") + X(71));
    KeyDecodeByte(d, 0xc3, keys);  // half a character waits too
    EXPECT_TRUE(KeyDecodeWaiting(d));
}

TEST(KeyDecodeTiming, TimeoutLeavesTheDecoderIdle) {
    KeyDecoder d{};
    Keys keys;
    for (const char* cut : {"\x1b", "\x1b[1;", "\x1bO", "\xe2\x95", "\x1b\x1b"}) {
        KeyDecodeBytes(d, reinterpret_cast<const uint8_t*>(cut), static_cast<int>(std::strlen(cut)), keys);
        KeyDecodeTimeout(d, keys);
        EXPECT_FALSE(KeyDecodeWaiting(d)) << cut;
        keys.clear();
        KeyDecodeByte(d, 'A', keys);  // the next key stands on its own
        EXPECT_EQ(keys, K("A")) << cut;
        keys.clear();
    }
}

TEST(KeyDecodeGarbage, NeverAnExtendedPrefixWithoutItsScanCode) {
    // Whatever arrives, a 0 in the key queue is always followed by a non-zero scan code, and
    // the decoder recovers: a timeout and a digit give that digit.
    std::mt19937 random(12345);
    for (int round = 0; round < 2000; ++round) {
        KeyDecoder d{};
        Keys keys;
        int length = 1 + static_cast<int>(random() % 64);
        for (int i = 0; i < length; ++i) {
            // Mostly bytes that matter to the grammar, sometimes anything.
            static const char interesting[] = "\x1b[O;0123456789~ABCDHPSZ?<\xc3\xe2\x80\x7f";
            uint8_t b = random() % 3 ? static_cast<uint8_t>(interesting[random() % (sizeof interesting - 1)])
                                     : static_cast<uint8_t>(random());
            KeyDecodeByte(d, b, keys);
        }
        if (KeyDecodeWaiting(d)) KeyDecodeTimeout(d, keys);
        for (size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] == 0) {
                ASSERT_LT(i + 1, keys.size()) << "round " << round;
                ASSERT_NE(keys[i + 1], 0) << "round " << round;
                ++i;
            }
        }
        keys.clear();
        KeyDecodeByte(d, '7', keys);
        ASSERT_EQ(keys, K("7")) << "round " << round;
    }
}

}  // namespace
