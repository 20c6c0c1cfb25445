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
    {"utf8_greek", "\xce\xb1\xce\xa3", false, {0xE0, 0xE4}},  // α and Σ are 224 and 228 on the PC
    {"utf8_box", "\xe2\x95\x90", false, {0xCD}},      // ═
    {"utf8_not_on_pc", "\xe2\x82\xac" "a", false, K("a")},  // € has no PC byte
    {"utf8_overlong_ascii", "\xe0\x81\x81", false, {}},
    {"utf8_stray_continuation", "\x80\xbf" "1", false, K("1")},
    {"utf8_cut_by_key", "\xc3" "1", false, K("1")},
    // Esc: alone it is the Esc key once the wait is over.
    {"lone_esc", "\x1b", true, {27}},
    {"esc_after_key", "1\x1b", true, K("1") + Keys{27}},
    // Esc at once followed by a key is that key with Alt: the PC's Alt code, or nothing.
    {"alt_letters", "\x1b" "a" "\x1b" "Z" "\x1b" "q", false, X(30) + X(44) + X(16)},
    {"alt_digits", "\x1b" "1" "\x1b" "9" "\x1b" "0", false, X(120) + X(128) + X(129)},
    {"alt_minus_equals", "\x1b-\x1b=", false, X(130) + X(131)},
    {"alt_shifted_keys", "\x1b+\x1b!\x1b(", false, X(131) + X(120) + X(128)},
    {"alt_space_is_space", "\x1b ", false, K(" ")},
    {"alt_enter_dropped", "\x1b\r" "1", false, K("1")},
    {"alt_dot_dropped", "\x1b." "1", false, K("1")},
    {"alt_tab_dropped", "\x1b\t" "1", false, K("1")},
    {"alt_backspace_dropped", "\x1b\x7f" "1", false, K("1")},
    {"alt_ctrl_letter_dropped", "\x1b\x01" "1", false, K("1")},
    {"alt_accent_dropped", "\x1b\xc3\xa9" "1", false, K("1")},
    // A key with Alt as xterm sends it by default, its code plus 0x80, reaching a program in
    // tmux or screen as a Latin-1 character: Alt with the key 0x80 lower, in the PC's table.
    {"latin1_alt_letters", "\xc3\xae" "\xc3\xa1" "\xc3\x81" "\xc3\xba", false, X(49) + X(30) + X(30) + X(44)},
    {"latin1_alt_digits", "\xc2\xb1" "\xc2\xb0" "\xc2\xb9", false, X(120) + X(129) + X(128)},
    {"latin1_alt_minus_equals", "\xc2\xad" "\xc2\xbd" "\xc2\xab", false, X(130) + X(131) + X(131)},
    {"latin1_alt_shifted_digit", "\xc2\xa1" "\xc2\xa8", false, X(120) + X(128)},  // Alt+! and Alt+(
    {"latin1_alt_space_is_space", "\xc2\xa0", false, K(" ")},
    {"latin1_alt_without_pc_code", "\xc2\xae" "\xc3\xbf" "\xc2\xbb" "2", false, K("2")},  // Alt+. Alt+DEL Alt+;
    {"latin1_alt_after_esc_dropped", "\x1b\xc3\xae" "3", false, K("3")},
    {"latin1_cut_by_key", "\xc3" "4", false, K("4")},
    {"alt_high_byte_dropped", "\x1b\xa9" "1", false, K("1")},
    {"alt_esc_dropped", "\x1b\x1b", true, {}},
    {"alt_esc_then_esc", "\x1b\x1b\x1b", true, {27}},
    {"alt_esc_then_key", "\x1b\x1bx", false, K("x")},
    {"alt_O_alone", "\x1bO", true, X(24)},
    {"alt_bracket_alone", "\x1b[", true, {}},
    {"alt_string_introducers_alone", "\x1bP", true, X(25)},
    {"alt_X_alone", "\x1bX", true, X(45)},
    {"alt_underscore_alone", "\x1b_", true, X(130)},
    {"alt_caret_alone", "\x1b^", true, X(125)},
    {"alt_close_bracket_alone", "\x1b]", true, {}},
    {"alt_esc_O_alone", "\x1b\x1bO", true, X(24)},
    // Arrows and editing keys: xterm (CSI and SS3), Linux console, screen/tmux, rxvt.
    {"arrows_csi", "\x1b[A\x1b[B\x1b[C\x1b[D", false, X(72) + X(80) + X(77) + X(75)},
    {"arrows_ss3", "\x1bOA\x1bOB\x1bOC\x1bOD", false, X(72) + X(80) + X(77) + X(75)},
    {"home_end_letters", "\x1b[H\x1b[F\x1bOH\x1bOF", false, X(71) + X(79) + X(71) + X(79)},
    {"home_end_tilde", "\x1b[1~\x1b[4~\x1b[7~\x1b[8~", false, X(71) + X(79) + X(71) + X(79)},
    {"ins_del_pgup_pgdn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", false, X(82) + X(83) + X(73) + X(81)},
    // The keypad in application mode.
    {"keypad_digits", "\x1bOp\x1bOq\x1bOu\x1bOy", false, K("0159")},
    {"keypad_enter_and_operators", "\x1bOM\x1bOk\x1bOm\x1bOj\x1bOo\x1bOn", false, Keys{13} + K("+-*/.")},
    {"keypad_with_alt_dropped", "\x1b\x1bOq" "2", false, K("2")},
    {"keypad_five_dropped", "\x1bOE\x1b[E\x1b[G" "3", false, K("3")},
    // Function keys.
    {"f1_f4_ss3", "\x1bOP\x1bOQ\x1bOR\x1bOS", false, X(59) + X(60) + X(61) + X(62)},
    {"f1_f5_vt220", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", false, X(59) + X(60) + X(61) + X(62) + X(63)},
    {"f1_f5_linux", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", false, X(59) + X(60) + X(61) + X(62) + X(63)},
    {"f6_f10", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", false, X(64) + X(65) + X(66) + X(67) + X(68)},
    {"f11_f12_not_reported", "\x1b[23~\x1b[24~" "1", false, K("1")},
    {"shift_f3_f10_as_f13_f20", "\x1b[25~\x1b[26~\x1b[28~\x1b[29~\x1b[31~\x1b[34~", false,
     X(86) + X(87) + X(88) + X(89) + X(90) + X(93)},
    {"f13_f20_gaps_dropped", "\x1b[27~\x1b[30~\x1b[35~" "1", false, K("1")},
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
    // What terminals send that is not a key: read whole and dropped.
    {"mouse_x10", "\x1b[M !!" "1", false, K("1")},
    {"mouse_x10_payload_like_keys", "\x1b[M" "1" "5" "a" "2", false, K("2")},
    {"mouse_x10_control_payload", "\x1b[M\x1b\r\x03" "3", false, K("3")},
    {"mouse_x10_high_bytes", "\x1b[M\xa3\xff\xfe" "4", false, K("4")},
    {"mouse_utf8", "\x1b[M \xc4\x80\xc3\xbf" "5", false, K("5")},
    {"mouse_utf8_lead_as_x10_byte", "\x1b[M \xc4" "!" "6", false, K("6")},
    {"mouse_sgr", "\x1b[<0;10;5M\x1b[<0;10;5m" "4", false, K("4")},
    {"mouse_urxvt", "\x1b[32;10;5M" "7", false, K("7")},
    {"mouse_cut_dropped", "\x1b[M !", true, {}},
    {"osc_bel", "\x1b]11;rgb:0000/0000/0000\x07" "1", false, K("1")},
    {"osc_st", "\x1b]11;rgb:ffff/ffff/ffff\x1b\\" "2", false, K("2")},
    {"osc_long", "\x1b]52;c;" + std::string(600, 'A') + "\x07" "3", false, K("3")},
    {"dcs_decrqss_reply", "\x1bP1$r0;38:2::170:85:0m\x1b\\" "4", false, K("4")},
    {"dcs_decrqss_refused", "\x1bP0$r\x1b\\" "5", false, K("5")},
    {"apc_pm_sos", "\x1b_Gi=1;OK\x1b\\\x1b^pm\x1b\\\x1bXsos\x1b\\" "6", false, K("6")},
    {"string_cancelled", "\x1b]11;rgb\x18" "7", false, K("7")},
    {"string_cut_by_sequence", "\x1b]11;rgb\x1b[A", false, X(72)},
    {"string_cut_by_timeout", "\x1b]11;rgb:00", true, {}},
    {"focus_in_out", "\x1b[I\x1b[O" "8", false, K("8")},
    {"bracketed_paste", "\x1b[200~" "12" "\x1b[201~", false, K("12")},
    {"cursor_position_report", "\x1b[12;5R\x1b[1;2R" "9", false, X(86) + K("9")},  // row 1: Shift+F3
    {"private_report", "\x1b[?1;2c" "3", false, K("3")},
    // Garbage and sequences that are not keys.
    {"unknown_final", "\x1b[1;5X" "2", false, K("2")},
    {"intermediate", "\x1b[1 q" "5", false, K("5")},
    {"empty_tilde", "\x1b[~" "6", false, K("6")},
    {"huge_parameter", "\x1b[1;99999999999999A", false, X(152)},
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

// The keys the README names, as each terminal sends them with the cursor keys and the keypad
// in application mode (as the shell sets them) and Alt sent as an Esc prefix.
//
// Sources: the terminfo entries of ncurses 6.4 (ncurses-base and ncurses-term), read with
// `infocmp -1 -x NAME`: xterm-256color, st-256color, vte-256color, konsole-256color, kitty
// and linux; the capability is named beside each form (kcuu1 Up, khome Home, kich1 Ins, kdch1
// Del, kpp/knp PgUp/PgDn, kf1..kf10, kf13..kf22 Shift+F1..F10, kf25..kf34 Ctrl+F1..F10,
// kf49..kf58 Alt+F1..F10, kUP5/kUP3 Ctrl/Alt+Up and so on, kent keypad Enter, kbs Backspace).
// Alt with a letter or digit is Esc and the key in all of them: xterm's metaSendsEscape
// (private mode 1036, which the shell turns on), the Esc prefix of st, VTE, Konsole and kitty's
// legacy key encoding (their documentation), and the Linux console's default meta mode
// ("esc prefix", setmetamode(1)). The Linux console is the odd one out: terminfo lists its
// cursor keys in normal mode (it has no smkx), its Shift+F1..F10 are its F11..F20
// (kf11..kf20, as its default keymap assigns them), Ctrl+Fn sends Fn and Alt+Fn switches
// consoles; with cursor-key application mode on, its arrows come as SS3 (kernel keyboard
// driver), and so do its keypad keys in application keypad mode.
struct TerminalKey {
    const char* key;    ///< the key, by the name in PcKey
    const char* bytes;  ///< what the terminal sends
};

struct TerminalKeys {
    const char* terminal;
    bool linuxConsole;  ///< KeyDecoder::linuxConsole, as TERM sets it
    bool stKeys;        ///< KeyDecoder::stKeys, as st's terminfo entry sets it
    std::vector<TerminalKey> keys;
    bool digitPadKeys = false;  ///< KeyDecoder::digitPadKeys, as the entries of rxvt and mlterm set it
};

// What the PC's keyboard gives for each key.
Keys PcKey(const std::string& key) {
    static const std::vector<std::pair<std::string, Keys>> PC = {
        {"Up", X(72)},        {"Down", X(80)},      {"Left", X(75)},      {"Right", X(77)},
        {"Home", X(71)},      {"End", X(79)},       {"PgUp", X(73)},      {"PgDn", X(81)},
        {"Ins", X(82)},       {"Del", X(83)},       {"F1", X(59)},        {"F5", X(63)},
        {"F10", X(68)},       {"S-F1", X(84)},      {"S-F5", X(88)},      {"S-F10", X(93)},
        {"C-F1", X(94)},      {"C-F5", X(98)},      {"C-F10", X(103)},    {"M-F1", X(104)},
        {"M-F5", X(108)},     {"M-F10", X(113)},    {"C-Up", X(141)},     {"C-Left", X(115)},
        {"C-Home", X(119)},   {"C-End", X(117)},    {"C-PgUp", X(132)},   {"C-PgDn", X(118)},
        {"C-Ins", X(146)},    {"C-Del", X(147)},    {"M-Up", X(152)},     {"M-Right", X(157)},
        {"M-Home", X(151)},   {"M-PgDn", X(161)},   {"M-Del", X(163)},    {"M-a", X(30)},
        {"M-n", X(49)},       {"M-1", X(120)},      {"M-0", X(129)},      {"Enter", {13}},
        {"KP-Enter", {13}},   {"KP-0", K("0")},     {"KP-5", K("5")},     {"KP-9", K("9")},
        {"KP-Minus", K("-")}, {"KP-Plus", K("+")},  {"KP-Star", K("*")},  {"KP-Slash", K("/")},
        {"Backspace", {8}},   {"1", K("1")},        {"z", K("z")},        {"KP-2", K("2")},
        {"KP-8", K("8")},     {"KP-Dot", K(".")},   {"S-Home", X(71)},    {"S-End", X(79)},
        {"S-Del", X(83)},     {"none", {}},         {"KP-7", K("7")},
    };
    for (const auto& [name, keys] : PC) {
        if (name == key) return keys;
    }
    ADD_FAILURE() << "no PC key named " << key;
    return {};
}

// The forms common to xterm, st, VTE, Konsole and kitty.
const std::vector<TerminalKey> XTERM_LIKE_COMMON = {
    {"Up", "\x1bOA"},              // kcuu1
    {"Down", "\x1bOB"},            // kcud1
    {"Left", "\x1bOD"},            // kcub1
    {"Right", "\x1bOC"},           // kcuf1
    {"PgUp", "\x1b[5~"},           // kpp
    {"PgDn", "\x1b[6~"},           // knp
    {"Ins", "\x1b[2~"},            // kich1
    {"Del", "\x1b[3~"},            // kdch1
    {"F1", "\x1bOP"},              // kf1
    {"F5", "\x1b[15~"},            // kf5
    {"F10", "\x1b[21~"},           // kf10
    {"S-F5", "\x1b[15;2~"},        // kf17
    {"S-F10", "\x1b[21;2~"},       // kf22
    {"C-F5", "\x1b[15;5~"},        // kf29
    {"C-F10", "\x1b[21;5~"},       // kf34
    {"M-F5", "\x1b[15;3~"},        // kf53
    {"M-F10", "\x1b[21;3~"},       // kf58
    {"C-Up", "\x1b[1;5A"},         // kUP5
    {"C-Left", "\x1b[1;5D"},       // kLFT5
    {"C-PgUp", "\x1b[5;5~"},       // kPRV5
    {"C-PgDn", "\x1b[6;5~"},       // kNXT5
    {"M-Up", "\x1b[1;3A"},         // kUP3
    {"M-Right", "\x1b[1;3C"},      // kRIT3
    {"M-PgDn", "\x1b[6;3~"},       // kNXT3
    {"Backspace", "\x7f"},         // kbs
    {"Enter", "\r"},
    {"1", "1"},
    {"z", "z"},
    {"M-a", "\x1b" "a"},
    {"M-n", "\x1b" "n"},
    {"M-1", "\x1b" "1"},
    {"M-0", "\x1b" "0"},
};

// The forms of xterm, VTE and kitty for Home, End, the modified F1 and the modified editing
// keys (Konsole's F1 forms differ).
const std::vector<TerminalKey> XTERM_STYLE_EXTRA = {
    {"Home", "\x1bOH"},            // khome
    {"End", "\x1bOF"},             // kend
    {"S-F1", "\x1b[1;2P"},         // kf13
    {"C-F1", "\x1b[1;5P"},         // kf25
    {"M-F1", "\x1b[1;3P"},         // kf49
    {"C-Home", "\x1b[1;5H"},       // kHOM5
    {"C-End", "\x1b[1;5F"},        // kEND5
    {"C-Ins", "\x1b[2;5~"},        // kIC5
    {"C-Del", "\x1b[3;5~"},        // kDC5
    {"M-Home", "\x1b[1;3H"},       // kHOM3
    {"M-Del", "\x1b[3;3~"},        // kDC3
};

std::vector<TerminalKey> Join(std::initializer_list<std::vector<TerminalKey>> parts) {
    std::vector<TerminalKey> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The keypad of rxvt-unicode and mlterm alike in application keypad mode: with Num Lock off
// its cursor and editing keys in the forms xterm gives the digits and the point, with Num
// Lock on the digits as digits.
const std::vector<TerminalKey> RXVT_MLTERM_KEYPAD = {
    {"Home", "\x1bOw"},  // KP_Home
    {"Up", "\x1bOx"},    // KP_Up
    {"PgUp", "\x1bOy"},  // KP_Prior
    {"Left", "\x1bOt"},  // KP_Left
    {"none", "\x1bOu"},  // KP_Begin, the centre key
    {"Right", "\x1bOv"}, // KP_Right
    {"End", "\x1bOq"},   // KP_End
    {"Down", "\x1bOr"},  // KP_Down
    {"PgDn", "\x1bOs"},  // KP_Next
    {"Ins", "\x1bOp"},   // KP_Insert
    {"Del", "\x1bOn"},   // KP_Delete
    {"KP-7", "7"},       // Num Lock on
    {"KP-8", "8"},
    {"KP-5", "5"},
    {"KP-2", "2"},
    {"KP-0", "0"},
    {"KP-Dot", "."},
};

const TerminalKeys TERMINALS[] = {
    {"xterm", false, false,
     Join({XTERM_LIKE_COMMON, XTERM_STYLE_EXTRA,
           {{"KP-Enter", "\x1bOM"},     // kent
            {"KP-0", "\x1bOp"},         // kpZRO
            {"KP-Plus", "\x1bOk"},      // kpADD
            {"KP-Minus", "\x1bOm"},     // kpSUB
            {"KP-Star", "\x1bOj"},      // kpMUL
            {"KP-Slash", "\x1bOo"}}})}, // kpDIV
    // st in application keypad mode, as its terminfo's smkx sets it; the keypad's own forms
    // from st's key table (config.h: the keypad keys with appkey set), as st 0.9 sends them.
    {"st", false, true,
     Join({XTERM_LIKE_COMMON,
           {{"Home", "\x1b[1~"},        // khome
            {"End", "\x1b[4~"},         // kend
            {"S-F1", "\x1b[1;2P"},      // kf13
            {"C-F1", "\x1b[1;5P"},      // kf25
            {"M-F1", "\x1b[1;3P"},      // kf49
            {"C-Ins", "\x1b[2;5~"},     // kIC5
            {"C-Del", "\x1b[3;5~"},     // kDC5
            {"S-Del", "\x1b[3;2~"},     // kDC
            {"S-Home", "\x1b[1;2H"},    // kHOM
            {"S-End", "\x1b[1;2F"},     // kEND
            {"C-End", "\x1b[1;5F"},     // kEND5
            // The keypad with Num Lock off: a cursor pad.
            {"Up", "\x1bOx"},           // KP_Up
            {"Down", "\x1bOr"},         // KP_Down
            {"Left", "\x1bOt"},         // KP_Left
            {"Right", "\x1bOv"},        // KP_Right
            {"none", "\x1b[E"},         // KP_Begin, the centre key
            {"none", "\x1bOu"},         // kb2, the centre key as terminfo gives it
            {"Home", "\x1b[1~"},        // ka1
            {"PgUp", "\x1b[5~"},        // ka3
            {"End", "\x1b[4~"},         // kc1
            {"PgDn", "\x1b[6~"},        // kc3
            {"Ins", "\x1b[2~"},         // KP_Insert
            {"Del", "\x1b[3~"},         // KP_Delete
            // With Num Lock on, in st's default Num Lock mode: what the keys are labelled.
            {"KP-8", "8"},
            {"KP-2", "2"},
            {"KP-5", "5"},
            {"KP-0", "0"},
            {"KP-Dot", "."},
            {"KP-Enter", "\r"},
            {"KP-Plus", "+"},
            // st's other Num Lock mode (Ctrl+Shift+Num Lock) sends the digits in the SS3
            // forms: those that are no arrow are told apart.
            {"KP-0", "\x1bOp"},
            {"KP-9", "\x1bOy"},
            {"KP-Dot", "\x1bOn"}}})},
    // st outside application keypad mode (cursor keys still in application mode): its
    // editing keys send its own forms (its key table's entries with appkey -1).
    {"st, keypad in numeric mode", false, true,
     {
         {"Up", "\x1bOA"},              // kcuu1
         {"Left", "\x1bOD"},            // kcub1
         {"Up", "\x1bOA"},              // KP_Up, as the arrow
         {"Home", "\x1b[1~"},           // khome
         {"End", "\x1b[4~"},            // kend
         {"PgUp", "\x1b[5~"},           // kpp
         {"Ins", "\x1b[4h"},            // Insert
         {"Del", "\x1b[P"},             // Delete
         {"C-Ins", "\x1b[L"},           // Ctrl+Insert
         {"S-Del", "\x1b[2K"},          // Shift+Delete
         {"S-End", "\x1b[K"},           // Shift+End
         {"C-End", "\x1b[J"},           // Ctrl+End
         {"none", "\x1b[E"},            // KP_Begin
         {"KP-5", "5"},
         {"KP-Enter", "\r"},
         // And with the cursor keys in normal mode too.
         {"Up", "\x1b[A"},
         {"Home", "\x1b[H"},
         {"S-Home", "\x1b[2J"},
         {"1", "1"},
         {"M-a", "\x1b" "a"},
     }},
    {"VTE", false, false,
     Join({XTERM_LIKE_COMMON, XTERM_STYLE_EXTRA, {{"KP-Enter", "\x1bOM"}}})},  // kent
    {"Konsole", false, false,
     Join({XTERM_LIKE_COMMON,
           {{"Home", "\x1bOH"},         // khome
            {"End", "\x1bOF"},          // kend
            {"S-F1", "\x1bO2P"},        // kf13
            {"C-F1", "\x1bO5P"},        // kf25
            {"M-F1", "\x1bO3P"},        // kf49
            {"C-Home", "\x1b[1;5H"},    // kHOM5
            {"C-Del", "\x1b[3;5~"},     // kDC5
            {"M-Del", "\x1b[3;3~"}}})}, // kDC3
    {"kitty", false, false, Join({XTERM_LIKE_COMMON, XTERM_STYLE_EXTRA})},
    // rxvt-unicode 9.30 (TERM rxvt-unicode-256color) with its entry's smkx (keypad in
    // application mode, cursor keys not), as measured under X with xdotool; the keys outside
    // the keypad as its entry lists them.
    {"rxvt-unicode", false, false,
     Join({{{"Up", "\x1b[A"},              // kcuu1
            {"Down", "\x1b[B"},            // kcud1
            {"Left", "\x1b[D"},            // kcub1
            {"Right", "\x1b[C"},           // kcuf1
            {"Home", "\x1b[7~"},           // khome
            {"End", "\x1b[8~"},            // kend
            {"PgUp", "\x1b[5~"},           // kpp
            {"PgDn", "\x1b[6~"},           // knp
            {"Ins", "\x1b[2~"},            // kich1
            {"Del", "\x1b[3~"},            // kdch1
            {"F1", "\x1b[11~"},            // kf1
            {"F5", "\x1b[15~"},            // kf5
            {"F10", "\x1b[21~"},           // kf10
            {"S-F5", "\x1b[28~"},          // kf15
            {"Backspace", "\x7f"},         // kbs
            {"Enter", "\r"},
            {"M-a", "\x1b" "a"},
            {"M-1", "\x1b" "1"},
            {"KP-Enter", "\x1bOM"},        // kent, Num Lock off or on
            {"KP-Plus", "\x1bOk"},
            {"KP-Minus", "\x1bOm"},
            {"KP-Star", "\x1bOj"},
            {"KP-Slash", "\x1bOo"}},
           RXVT_MLTERM_KEYPAD}),
     true},
    // mlterm 3.9 (TERM mlterm) with its entry's smkx (cursor keys and keypad in application
    // mode), measured the same way.
    {"mlterm", false, false,
     Join({{{"Up", "\x1bOA"},              // kcuu1
            {"Left", "\x1bOD"},            // kcub1
            {"Home", "\x1bOH"},            // khome
            {"End", "\x1bOF"},             // kend
            {"PgUp", "\x1b[5~"},           // kpp
            {"Ins", "\x1b[2~"},            // kich1
            {"Del", "\x1b[3~"},            // kdch1
            {"F1", "\x1bOP"},              // kf1
            {"F5", "\x1b[15~"},            // kf5
            {"S-F5", "\x1b[15;2~"},        // kf17
            {"S-F10", "\x1b[21;2~"},       // kf22
            {"C-F1", "\x1b[1;5P"},         // kf25
            {"M-F10", "\x1b[21;3~"},       // kf58
            {"C-Up", "\x1b[1;5A"},         // kUP5
            {"C-Home", "\x1b[1;5H"},       // kHOM5
            {"M-Del", "\x1b[3;3~"},        // kDC3
            {"Backspace", "\x7f"},         // kbs
            {"Enter", "\r"},
            {"M-a", "\xc3\xa1"},            // Alt as the eighth bit
            {"M-1", "\xc2\xb1"},
            {"KP-Enter", "\r"},            // not kent: Num Lock off or on
            {"KP-Plus", "\x1bOk"},
            {"KP-Minus", "\x1bOm"},
            {"KP-Star", "\x1bOj"},
            {"KP-Slash", "\x1bOo"}},
           RXVT_MLTERM_KEYPAD}),
     true},
    {"Linux console", true, false,
     {
         {"Up", "\x1b[A"},              // kcuu1
         {"Down", "\x1b[B"},            // kcud1
         {"Left", "\x1b[D"},            // kcub1
         {"Right", "\x1b[C"},           // kcuf1
         {"Up", "\x1bOA"},              // in cursor-key application mode
         {"Left", "\x1bOD"},
         {"Home", "\x1b[1~"},           // khome
         {"End", "\x1b[4~"},            // kend
         {"PgUp", "\x1b[5~"},           // kpp
         {"PgDn", "\x1b[6~"},           // knp
         {"Ins", "\x1b[2~"},            // kich1
         {"Del", "\x1b[3~"},            // kdch1
         {"F1", "\x1b[[A"},             // kf1
         {"F5", "\x1b[[E"},             // kf5
         {"F10", "\x1b[21~"},           // kf10
         {"S-F1", "\x1b[23~"},          // kf11
         {"S-F5", "\x1b[28~"},          // kf15
         {"S-F10", "\x1b[34~"},         // kf20
         {"F1", "\x1b[[A"},             // Ctrl+F1 sends F1
         {"Backspace", "\x7f"},         // kbs
         {"Enter", "\r"},
         {"KP-Enter", "\x1bOM"},        // keypad in application mode
         {"KP-0", "\x1bOp"},
         {"KP-5", "\x1bOu"},
         {"KP-9", "\x1bOy"},
         {"KP-Plus", "\x1bOl"},
         {"KP-Minus", "\x1bOS"},
         {"KP-Star", "\x1bOR"},
         {"KP-Slash", "\x1bOQ"},
         {"1", "1"},
         {"M-a", "\x1b" "a"},
         {"M-0", "\x1b" "0"},
     }},
};

TEST(KeyDecodeTerminals, EveryNamedKeyAsEachTerminalSendsIt) {
    for (const TerminalKeys& terminal : TERMINALS) {
        for (const TerminalKey& key : terminal.keys) {
            // Alone, and in one read with a digit after it.
            for (const std::string& after : {std::string(), std::string("7")}) {
                KeyDecoder d{};
                d.linuxConsole = terminal.linuxConsole;
                d.stKeys = terminal.stKeys;
                d.digitPadKeys = terminal.digitPadKeys;
                Keys keys;
                std::string bytes = std::string(key.bytes) + after;
                KeyDecodeBytes(d, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()), keys);
                if (KeyDecodeWaiting(d)) KeyDecodeTimeout(d, keys);
                EXPECT_EQ(keys, PcKey(key.key) + K(after)) << terminal.terminal << " " << key.key;
            }
        }
    }
}

// Decodes bytes that arrive in one read, with one of the caller's settings of the decoder
// (linuxConsole, stKeys, digitPadKeys, altKnown) on or off; a whole key leaves nothing to wait for.
Keys DecodeWithSetting(const char* bytes, bool KeyDecoder::*setting, bool on) {
    KeyDecoder d{};
    d.*setting = on;
    Keys keys;
    KeyDecodeBytes(d, reinterpret_cast<const uint8_t*>(bytes), static_cast<int>(std::strlen(bytes)), keys);
    EXPECT_FALSE(KeyDecodeWaiting(d)) << bytes + 1;
    return keys;
}

// Bytes whose keys depend on one of the caller's settings: the keys with it off and on.
struct SettingCase {
    const char* bytes;
    Keys off;
    Keys on;
};

void ExpectKeysBySetting(const std::vector<SettingCase>& cases, bool KeyDecoder::*setting, const char* name) {
    for (const SettingCase& c : cases) {
        for (bool on : {false, true}) {
            EXPECT_EQ(DecodeWithSetting(c.bytes, setting, on), on ? c.on : c.off)
                << testing::PrintToString(std::string(c.bytes)) << (on ? " with " : " without ") << name;
        }
    }
}

TEST(KeyDecodeTerminals, LinuxConsoleFormsOnlyFromTheLinuxConsole) {
    // Elsewhere "SS3 S" and "SS3 Q" are F4 and F2, "CSI 23~" is F11 (no PC key), and "ESC Tab"
    // is Alt+Tab (no PC code); from the console they are keypad -, keypad / , Shift+F1 and
    // Shift+Tab (kcbt), and its Num Lock key sends "SS3 P".
    ExpectKeysBySetting({
        {"\x1bOS", X(62), K("-")},
        {"\x1bOQ", X(60), K("/")},
        {"\x1bOl", K(","), K("+")},
        {"\x1b[23~", {}, X(84)},
        {"\x1b[24~", {}, X(85)},
        {"\x1b\t", {}, X(15)},
        {"\x1bOP", X(59), {}},
    }, &KeyDecoder::linuxConsole, "linuxConsole");
}

TEST(KeyDecodeTerminals, StFormsOnlyFromSt) {
    // Elsewhere "SS3 x", "SS3 r", "SS3 t", "SS3 v" and "SS3 u" are the keypad's 8, 2, 4, 6
    // and 5 in application mode, "CSI P" is F1, and st's editing forms are no keys; from st
    // the first are its keypad's arrows and centre, the others its editing keys.
    ExpectKeysBySetting({
        {"\x1bOx", K("8"), X(72)},  {"\x1bOr", K("2"), X(80)},  {"\x1bOt", K("4"), X(75)},
        {"\x1bOv", K("6"), X(77)},  {"\x1bOu", K("5"), {}},     {"\x1bOp", K("0"), K("0")},
        {"\x1bOw", K("7"), K("7")}, {"\x1b\x1bOx", {}, X(152)},  // Alt: no PC code, or Alt+Up
        {"\x1b[P", X(59), X(83)},   {"\x1b[4h", {}, X(82)},      {"\x1b[L", {}, X(146)},
        {"\x1b[2K", {}, X(83)},     {"\x1b[K", {}, X(79)},       {"\x1b[J", {}, X(117)},
        {"\x1b[2J", {}, X(71)},     {"\x1b[1;5P", X(94), X(94)}, {"\x1b[?4h", {}, {}},
        {"\x1b[4;2h", {}, {}},
    }, &KeyDecoder::stKeys, "stKeys");
}

TEST(KeyDecodeTerminals, DigitPadFormsOnlyFromRxvtAndMlterm) {
    // Elsewhere "SS3 p" to "SS3 y" and "SS3 n" are the keypad's digits and point in
    // application mode; from rxvt-unicode and mlterm they are the keys printed beside them.
    // The keypad's Enter and operators are the same in all.
    ExpectKeysBySetting({
        {"\x1bOw", K("7"), X(71)},  {"\x1bOx", K("8"), X(72)},   {"\x1bOy", K("9"), X(73)},
        {"\x1bOt", K("4"), X(75)},  {"\x1bOu", K("5"), {}},      {"\x1bOv", K("6"), X(77)},
        {"\x1bOq", K("1"), X(79)},  {"\x1bOr", K("2"), X(80)},   {"\x1bOs", K("3"), X(81)},
        {"\x1bOp", K("0"), X(82)},  {"\x1bOn", K("."), X(83)},   {"\x1bOM", {13}, {13}},
        {"\x1bOk", K("+"), K("+")}, {"\x1bOo", K("/"), K("/")},  {"\x1bOA", X(72), X(72)},
        {"\x1b\x1bOx", {}, X(152)},  // Alt: no PC code for a digit, Alt+Up for the arrow
        {"\x1bO5x", {}, X(141)},     // Ctrl, in the old form of the modifier
    }, &KeyDecoder::digitPadKeys, "digitPadKeys");
}

TEST(KeyDecodeTerminals, LatinOneAltOnlyWhereAltMayComeThatWay) {
    // Where Alt may arrive with the eighth bit set, U+00A0..U+00FF alone is Alt with the key
    // 0x80 lower; where the caller knows Alt always comes as Esc (the web page), it is the
    // character typed, the PC's byte where the PC has it.
    ExpectKeysBySetting({
        {"\xc3\xae", X(49), {0x8C}},  // î: Alt+N, or the PC's î
        {"\xc3\xa9", X(23), {0x82}},  // é: Alt+I, or the PC's é
        {"\xc2\xb1", X(120), {0xF1}}, // ±: Alt+1, or the PC's ±
        {"\xc2\xae", {}, {}},         // ®: no PC Alt code, and no PC character
        {"\xce\xb1", {0xE0}, {0xE0}}, // α is outside the range: always the PC's α
    }, &KeyDecoder::altKnown, "altKnown");
}

TEST(KeyDecodeTerminals, AResetKeepsTheSettings) {
    for (bool on : {false, true}) {
        KeyDecoder d{};
        d.stKeys = on;
        d.digitPadKeys = on;
        d.linuxConsole = !on;
        d.altKnown = on;
        Keys keys;
        KeyDecodeByte(d, 0x1b, keys);
        KeyDecodeReset(d);
        EXPECT_FALSE(KeyDecodeWaiting(d));
        EXPECT_EQ(d.stKeys, on);
        EXPECT_EQ(d.digitPadKeys, on);
        EXPECT_EQ(d.linuxConsole, !on);
        EXPECT_EQ(d.altKnown, on);
    }
}

TEST(KeyDecodeSettings, EscWaitFromEscdelay) {
    struct Case {
        const char* value;
        int ms;
    };
    const Case cases[] = {
        {nullptr, KEY_ESC_TIMEOUT_MS}, {"", KEY_ESC_TIMEOUT_MS}, {"0", 0},       {"1000", 1000},
        {"250", 250},                  {"10000", 10000},         {"10001", 10000}, {"99999999999999", 10000},
        {"-5", KEY_ESC_TIMEOUT_MS},    {"12ms", KEY_ESC_TIMEOUT_MS}, {" 40", KEY_ESC_TIMEOUT_MS},
        {"abc", KEY_ESC_TIMEOUT_MS},
    };
    for (const Case& c : cases) EXPECT_EQ(KeyEscWaitMs(c.value), c.ms) << (c.value ? c.value : "(unset)");
}

TEST(KeyDecodeKeys, EscAmongTheKeys) {
    // Only the Esc key counts: not a scan code 27 after a 0, not Alt+Esc (which gives nothing).
    struct Case {
        const char* what;
        Keys keys;
        bool esc;
    };
    const Case cases[] = {
        {"none", {}, false},
        {"Esc alone", {27}, true},
        {"Esc after keys", K("12") + X(72) + Keys{27}, true},
        {"a scan code 27", {0, 27}, false},
        {"a scan code 27 then a key", Keys{0, 27} + K("a"), false},
        {"a scan code 27 then Esc", Keys{0, 27, 27}, true},
        {"keys without Esc", K("q\r") + X(1), false},
    };
    for (const Case& c : cases) EXPECT_EQ(KeysHoldEsc(c.keys), c.esc) << c.what;
    EXPECT_TRUE(KeysHoldEsc(Decode("\x1b", true)));
    EXPECT_FALSE(KeysHoldEsc(Decode("\x1b\x1b", true))) << "Alt+Esc";
}

TEST(KeyDecodeSettings, LinuxConsoleFromTerm) {
    EXPECT_TRUE(KeyTermIsLinuxConsole("linux"));
    EXPECT_TRUE(KeyTermIsLinuxConsole("linux-16color"));
    for (const char* other : {"xterm-256color", "screen.linux", "st-256color", "", "vt100"}) {
        EXPECT_FALSE(KeyTermIsLinuxConsole(other)) << other;
    }
    EXPECT_FALSE(KeyTermIsLinuxConsole(nullptr));
}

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
