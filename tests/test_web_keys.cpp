// The browser's keys as the page reports them (KeyboardEvent.key, .code, modifiers) to the PC's
// key bytes: the same codes a terminal's keys give, and nothing for keys the PC has no code for.
#include <gtest/gtest.h>

#include "machine/web/web_keys.h"

namespace {

struct BrowserKeyCase {
    const char* what;
    std::string key;
    std::string code;
    int modifiers;
    std::vector<uint8_t> pc;  ///< the PC key bytes; an extended key is 0 then its scan code
};

class BrowserKeys : public ::testing::TestWithParam<BrowserKeyCase> {};

TEST_P(BrowserKeys, GiveThePcsCodes) {
    const BrowserKeyCase& c = GetParam();
    EXPECT_EQ(PcKeysForBrowserKey(c.key, c.code, c.modifiers), c.pc);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrowserKeys,
    ::testing::Values(
        BrowserKeyCase{"up", "ArrowUp", "ArrowUp", 0, {0x00, 0x48}},
        BrowserKeyCase{"down", "ArrowDown", "ArrowDown", 0, {0x00, 0x50}},
        BrowserKeyCase{"left", "ArrowLeft", "ArrowLeft", 0, {0x00, 0x4B}},
        BrowserKeyCase{"right", "ArrowRight", "ArrowRight", 0, {0x00, 0x4D}},
        BrowserKeyCase{"home", "Home", "Home", 0, {0x00, 0x47}},
        BrowserKeyCase{"end", "End", "End", 0, {0x00, 0x4F}},
        BrowserKeyCase{"page_up", "PageUp", "PageUp", 0, {0x00, 0x49}},
        BrowserKeyCase{"page_down", "PageDown", "PageDown", 0, {0x00, 0x51}},
        BrowserKeyCase{"insert", "Insert", "Insert", 0, {0x00, 0x52}},
        BrowserKeyCase{"delete", "Delete", "Delete", 0, {0x00, 0x53}},
        BrowserKeyCase{"f1", "F1", "F1", 0, {0x00, 0x3B}},
        BrowserKeyCase{"f5", "F5", "F5", 0, {0x00, 0x3F}},
        BrowserKeyCase{"f10", "F10", "F10", 0, {0x00, 0x44}},
        BrowserKeyCase{"shift_f1", "F1", "F1", WEB_SHIFT, {0x00, 0x54}},
        BrowserKeyCase{"ctrl_f1", "F1", "F1", WEB_CTRL, {0x00, 0x5E}},
        BrowserKeyCase{"alt_f1", "F1", "F1", WEB_ALT, {0x00, 0x68}},
        BrowserKeyCase{"ctrl_left", "ArrowLeft", "ArrowLeft", WEB_CTRL, {0x00, 0x73}},
        BrowserKeyCase{"ctrl_page_down", "PageDown", "PageDown", WEB_CTRL, {0x00, 0x76}},
        BrowserKeyCase{"enter", "Enter", "Enter", 0, {0x0D}},
        BrowserKeyCase{"escape", "Escape", "Escape", 0, {0x1B}},
        BrowserKeyCase{"backspace", "Backspace", "Backspace", 0, {0x08}},
        BrowserKeyCase{"tab", "Tab", "Tab", 0, {0x09}},
        BrowserKeyCase{"shift_tab", "Tab", "Tab", WEB_SHIFT, {0x00, 0x0F}},
        BrowserKeyCase{"letter", "a", "KeyA", 0, {'a'}},
        BrowserKeyCase{"capital", "A", "KeyA", WEB_SHIFT, {'A'}},
        BrowserKeyCase{"digit", "5", "Digit5", 0, {'5'}},
        BrowserKeyCase{"ctrl_letter", "c", "KeyC", WEB_CTRL, {0x03}},
        BrowserKeyCase{"alt_letter", "a", "KeyA", WEB_ALT, {0x00, 0x1E}},
        BrowserKeyCase{"alt_digit", "1", "Digit1", WEB_ALT, {0x00, 0x78}},
        // macOS's Option types another character: the key's place says which key it was.
        BrowserKeyCase{"option_letter", "\xc3\xa5", "KeyA", WEB_ALT, {0x00, 0x1E}},
        BrowserKeyCase{"accented_letter", "\xc3\xa9", "KeyE", 0, {0x82}},  // é in code page 437
        // Windows reports AltGr as Ctrl and Alt: the character it types stays.
        BrowserKeyCase{"altgr_as_ctrl_alt", "@", "KeyQ", WEB_CTRL | WEB_ALT, {'@'}},
        BrowserKeyCase{"altgr", "@", "KeyQ", WEB_ALT_GRAPH, {'@'}},
        BrowserKeyCase{"meta_is_the_browsers", "c", "KeyC", WEB_META, {}},
        BrowserKeyCase{"ctrl_alt_letter", "a", "KeyA", WEB_CTRL | WEB_ALT, {}},
        BrowserKeyCase{"f11_has_no_pc_code", "F11", "F11", 0, {}},
        BrowserKeyCase{"a_name_of_no_key", "Shift", "ShiftLeft", WEB_SHIFT, {}}),
    [](const auto& param) { return std::string(param.param.what); });

}  // namespace
