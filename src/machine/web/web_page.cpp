// The calls into the web page, written in JavaScript. The page's object, Module.page, does the
// work; these only carry the arguments across.
#include "machine/web/web_page.h"

#include <emscripten.h>

#include <cstdlib>

namespace {

// Room for the name the page found a file under, terminator included; a longer name is cut to fit
// by stringToUTF8.
constexpr int NAME_MAX_BYTES = 256;

}  // namespace

// The subarrays are views of the module's memory, not copies; changed is halved to index 16-bit
// words, and backdrop goes as null when it has not changed.
EM_JS(void, js_frame, (const uint8_t* cells, int cellBytes, const uint16_t* changed, int count, int cursorX,
                       int cursorY, int cursorShape, const uint8_t* backdrop), {
    Module.page.frame(HEAPU8.subarray(cells, cells + cellBytes),
                      HEAPU16.subarray(changed >> 1, (changed >> 1) + count), cursorX, cursorY, cursorShape,
                      backdrop ? HEAPU8.subarray(backdrop, backdrop + cellBytes) : null);
});

// Suspends the program until the page's waitKey promise settles.
EM_ASYNC_JS(void, js_wait_key, (), { await Module.page.waitKey(); });

EM_JS(int, js_fetches_files, (), { return Module.page.fetchesFiles() ? 1 : 0; });

// Hands back a buffer from the module's malloc, at least 1 byte so that an empty file still gets a
// pointer, writing its address and length through the 32-bit cells at data and size.
EM_ASYNC_JS(int, js_fetch_file, (const char* name, uint8_t** data, uint32_t* size, char* found, int foundSize), {
    const file = await Module.page.fetchFile(UTF8ToString(name));
    if (!file) return 0;
    const bytes = _malloc(Math.max(file.bytes.length, 1));
    HEAPU8.set(file.bytes, bytes);
    HEAPU32[data >> 2] = bytes;
    HEAPU32[size >> 2] = file.bytes.length;
    stringToUTF8(file.name, found, foundSize);
    return 1;
});

// slice copies the bytes, so the string may go once the call returns.
EM_JS(void, js_print_job, (const char* text, uint32_t size), {
    Module.page.printJob(HEAPU8.slice(text, text + size));
});

EM_ASYNC_JS(int, js_load_program, (const char* path), {
    return (await Module.page.loadProgram(UTF8ToString(path))) ? 1 : 0;
});

EM_ASYNC_JS(int, js_load_emulator, (), { return (await Module.page.loadEmulator()) ? 1 : 0; });

// Reads argc 32-bit pointers from argv; an empty dosCommand reaches the page as null.
EM_JS(void, js_hand_over, (const char* path, const char* const* argv, int argc, const char* dosCommand), {
    const args = [];
    for (let i = 0; i < argc; ++i) args.push(UTF8ToString(HEAPU32[(argv >> 2) + i]));
    const command = UTF8ToString(dosCommand);
    Module.page.handOver(UTF8ToString(path), args, command.length === 0 ? null : command);
});

EM_JS(void, js_end, (int code), { Module.page.end(code); });

// A promise that never settles: the program stays suspended for good.
EM_ASYNC_JS(void, js_stop, (), { await new Promise(() => {}); });

void PageFrame(const uint8_t* cells, int cellBytes, const std::vector<uint16_t>& changed, int cursorX, int cursorY,
               int cursorShape, const uint8_t* backdrop) {
    js_frame(cells, cellBytes, changed.data(), static_cast<int>(changed.size()), cursorX, cursorY, cursorShape,
             backdrop);
}

void PageWaitKey() { js_wait_key(); }

bool PageFetchesFiles() { return js_fetches_files() != 0; }

bool PageFetchFile(const std::string& name, std::string& bytes, std::string& found) {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    char foundName[NAME_MAX_BYTES];
    // On success data must be freed here, after its bytes are copied.
    if (!js_fetch_file(name.c_str(), &data, &size, foundName, sizeof foundName)) return false;
    bytes.assign(reinterpret_cast<const char*>(data), size);
    std::free(data);
    found = foundName;
    return true;
}

void PagePrintJob(const std::string& text) { js_print_job(text.data(), static_cast<uint32_t>(text.size())); }

bool PageLoadProgram(const std::string& path) { return js_load_program(path.c_str()) != 0; }

bool PageLoadEmulator() { return js_load_emulator() != 0; }

// The pointers borrow argv's strings, which live until the call returns.
void PageHandOver(const std::string& path, const std::vector<std::string>& argv, const std::string& dosCommand) {
    std::vector<const char*> args;
    for (const auto& a : argv) args.push_back(a.c_str());
    js_hand_over(path.c_str(), args.data(), static_cast<int>(args.size()), dosCommand.c_str());
}

void PageEnd(int code) { js_end(code); }

void PageStop() {
    // js_stop never completes, so PageStop never returns and nothing after it in HostLaunch or
    // HostTerminate runs.
    for (;;) js_stop();
}
