// The browser's keys take the way a terminal's do: each key is spelled as xterm sends it and
// goes through the same key decoder, so that a key gives the same PC code in the page as in a
// terminal, and the PC's codes stay defined in one place. A browser reports whole keys, so the
// decoder settles after each one (a lone Esc is the Esc key at once).
#include "machine/web/web_keys.h"

#include "machine/cp437.h"
#include "machine/keydecode.h"

namespace {

/// A key that KeyboardEvent.key names, and xterm's control sequence for it: CSI, then the
/// number (left out when it is 1 and no modifier is held), then ";" and the modifiers plus 1
/// when any are held, then the final byte.
struct NamedKey {
    const char* key;
    int number;
    char final;
};

constexpr NamedKey NAMED_KEYS[] = {
    {"ArrowUp", 1, 'A'},   {"ArrowDown", 1, 'B'},  {"ArrowRight", 1, 'C'}, {"ArrowLeft", 1, 'D'},
    {"Home", 1, 'H'},      {"End", 1, 'F'},        {"Insert", 2, '~'},     {"Delete", 3, '~'},
    {"PageUp", 5, '~'},    {"PageDown", 6, '~'},   {"F1", 1, 'P'},         {"F2", 1, 'Q'},
    {"F3", 1, 'R'},        {"F4", 1, 'S'},         {"F5", 15, '~'},        {"F6", 17, '~'},
    {"F7", 18, '~'},       {"F8", 19, '~'},        {"F9", 20, '~'},        {"F10", 21, '~'},
    {"F11", 23, '~'},      {"F12", 24, '~'},
};

constexpr char ESC = 0x1B;

/// xterm's modifier parameter less 1: Shift 1, Alt 2, Ctrl 4.
int XtermModifiers(int modifiers) {
    return (modifiers & WEB_SHIFT ? 1 : 0) | (modifiers & WEB_ALT ? 2 : 0) | (modifiers & WEB_CTRL ? 4 : 0);
}

std::string ControlSequence(const NamedKey& named, int modifiers) {
    const int mods = XtermModifiers(modifiers);
    std::string out{ESC, '['};
    if (named.number != 1 || named.final == '~' || mods != 0) out += std::to_string(named.number);
    if (mods != 0) out += ";" + std::to_string(mods + 1);
    out += named.final;
    return out;
}

/// The one code point that key holds, or 0 when it holds more or none (a key's name).
uint32_t SingleCharacter(const std::string& key) {
    if (key.empty()) return 0;
    size_t i = 0;
    uint32_t cp = NextUtf8(key, i);
    return i == key.size() && cp != 0xFFFD ? cp : 0;
}

bool IsAsciiLetter(uint32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

/// The character the key's place stands for on a US keyboard ("KeyA" a, "Digit1" 1), for Alt
/// with keys whose character the system changes when Alt is held (macOS's Option); 0 for others.
char PlaceCharacter(const std::string& code, bool shift) {
    if (code.size() == 4 && code.compare(0, 3, "Key") == 0 && code[3] >= 'A' && code[3] <= 'Z')
        return shift ? code[3] : static_cast<char>(code[3] - 'A' + 'a');
    if (code.size() == 6 && code.compare(0, 5, "Digit") == 0 && code[5] >= '0' && code[5] <= '9') return code[5];
    return 0;
}

/// What a terminal sends for a key that types the character c.
std::string TerminalBytesForCharacter(uint32_t c, const std::string& code, int modifiers) {
    const bool ctrl = modifiers & WEB_CTRL, alt = modifiers & WEB_ALT;
    // AltGr (which Windows reports as Ctrl+Alt) types its character as it is.
    const bool altGraph = (modifiers & WEB_ALT_GRAPH) || (ctrl && alt && !IsAsciiLetter(c));
    std::string out;
    if (altGraph || (!ctrl && !alt)) {
        AppendUtf8(out, c);
        return out;
    }
    if (ctrl && !alt) {
        // The control characters: Ctrl with a letter or one of @ [ \ ] ^ _, and Ctrl+Space as NUL.
        if (c == ' ') return std::string(1, '\0');
        if (IsAsciiLetter(c) || (c >= '@' && c <= '_')) return std::string(1, static_cast<char>(c & 0x1F));
        return out;
    }
    if (alt && !ctrl) {
        char base = c < 0x80 ? static_cast<char>(c) : PlaceCharacter(code, modifiers & WEB_SHIFT);
        if (base != 0) out = std::string{ESC, base};
        return out;
    }
    return out;  // Ctrl+Alt with a letter: no PC code
}

/// The keys with no character whose KeyboardEvent.code is their name, besides NAMED_KEYS.
constexpr const char* KEYS_NAMED_AS_PLACED[] = {"Enter", "Escape", "Backspace", "Tab"};

/// The key's name; for a key the browser could not name, the name of its place where that is
/// the key's own (WebKitGTK reports Shift+Tab, which GTK calls ISO_Left_Tab, as "Unidentified").
std::string KeyName(const std::string& key, const std::string& code) {
    if (key != "Unidentified") return key;
    for (const NamedKey& named : NAMED_KEYS)
        if (code == named.key) return code;
    for (const char* named : KEYS_NAMED_AS_PLACED)
        if (code == named) return code;
    return key;
}

/// What a terminal sends for a key press, or nothing.
std::string TerminalBytes(const std::string& reported, const std::string& code, int modifiers) {
    const std::string key = KeyName(reported, code);
    for (const NamedKey& named : NAMED_KEYS)
        if (key == named.key) return ControlSequence(named, modifiers);
    const std::string altPrefix = modifiers & WEB_ALT ? std::string(1, ESC) : std::string();
    if (key == "Enter") return altPrefix + "\r";
    if (key == "Escape") return altPrefix + std::string(1, ESC);
    if (key == "Backspace") return altPrefix + (modifiers & WEB_CTRL ? "\b" : "\x7f");
    if (key == "Tab") return modifiers & WEB_SHIFT ? std::string{ESC, '[', 'Z'} : altPrefix + "\t";
    uint32_t c = SingleCharacter(key);
    return c != 0 ? TerminalBytesForCharacter(c, code, modifiers) : std::string();
}

}  // namespace

std::vector<uint8_t> PcKeysForBrowserKey(const std::string& key, const std::string& code, int modifiers) {
    std::vector<uint8_t> keys;
    if (modifiers & WEB_META) return keys;  // the system's and the browser's own shortcuts
    const std::string bytes = TerminalBytes(key, code, modifiers);
    KeyDecoder decoder{};
    decoder.altKnown = true;  // the page spells Alt as an Esc prefix, so é is é
    KeyDecodeBytes(decoder, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()), keys);
    KeyDecodeTimeout(decoder, keys);
    return keys;
}
