// Keys from the browser: a KeyboardEvent's key, code and modifiers to the PC's key bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// The modifier keys held, as the page passes them.
constexpr int WEB_SHIFT = 1, WEB_ALT = 2, WEB_CTRL = 4, WEB_META = 8, WEB_ALT_GRAPH = 16;

/// The PC key bytes for a key press: KeyboardEvent.key (the character or the key's name), .code
/// (the key's place: "KeyA", "Digit1", "Numpad1"), and the modifiers held. An extended key is 0
/// then its scan code. Empty for a key the PC has no code for (F11, Alt with punctuation, any
/// key with Meta held), which the page leaves to the browser.
std::vector<uint8_t> PcKeysForBrowserKey(const std::string& key, const std::string& code, int modifiers);
