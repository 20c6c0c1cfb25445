// What the page calls in the program: keys, the files of a set dropped on it, and the tables it
// draws and writes text with.
#include <emscripten.h>
#include <malloc.h>

#include <string>
#include <vector>

#include "machine/cp437.h"
#include "machine/headless/memory_files.h"
#include "machine/palette.h"
#include "machine/pc.h"
#include "machine/web/web_glyphs.h"
#include "machine/web/web_keys.h"

namespace {

/// The PC key bytes of the last key press, for the page to see what a key gave.
std::vector<uint8_t> lastKeys;

}  // namespace

extern "C" {

/// A key press in the page (a KeyboardEvent's key, code and modifier flags): puts its PC key
/// bytes into the key queue and returns how many there are (0: the PC has no code for it, and
/// the browser may keep it).
EMSCRIPTEN_KEEPALIVE int WebKeyDown(const char* key, const char* code, bool shift, bool alt, bool ctrl, bool meta,
                                    bool altGraph) {
    const int modifiers = (shift ? WEB_SHIFT : 0) | (alt ? WEB_ALT : 0) | (ctrl ? WEB_CTRL : 0) |
                          (meta ? WEB_META : 0) | (altGraph ? WEB_ALT_GRAPH : 0);
    lastKeys = PcKeysForBrowserKey(key, code, modifiers);
    if (!lastKeys.empty()) PcQueueKeys(lastKeys.data(), static_cast<int>(lastKeys.size()));
    return static_cast<int>(lastKeys.size());
}

/// The PC key bytes of the last key press.
EMSCRIPTEN_KEEPALIVE const uint8_t* WebKeyBytes() { return lastKeys.data(); }

/// Puts a file of the resource set into the current directory, before the program starts.
EMSCRIPTEN_KEEPALIVE void WebPutFile(const char* name, const uint8_t* bytes, uint32_t size) {
    MemoryFilePut(name, std::string(reinterpret_cast<const char*>(bytes), size));
}

/// Bytes of the heap in use (malloc's), for the benchmark's memory figure.
EMSCRIPTEN_KEEPALIVE size_t WebHeapInUse() { return mallinfo().uordblks; }

/// The glyphs the page draws the cells with (WEB_GLYPHS).
EMSCRIPTEN_KEEPALIVE const uint16_t* WebGlyphs() { return WEB_GLYPHS; }

/// The VGA palette the page draws with, as 0xRRGGBB by PC colour number.
EMSCRIPTEN_KEEPALIVE const uint32_t* WebPalette() { return VGA_PALETTE; }

/// The Unicode code point of each code page 437 byte, for the page's text: the same mapping as
/// the terminal's.
EMSCRIPTEN_KEEPALIVE const uint32_t* WebCp437() {
    static uint32_t table[256];
    for (int b = 0; b < 256; ++b) table[b] = Cp437ToUnicode(static_cast<uint8_t>(b));
    return table;
}
}
