// shltool's readers of outside drawings and documents: ANSI art, binary text, XBin, the
// readable screen source, and UTF-8 documents. The first byte picks the reader, the rest is
// the file. Whatever a reader accepts and fits the screen must come back byte for byte through
// every format that can hold it; a document must come back through UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "document_text.h"
#include "screen_art.h"

namespace {

void Same(const ScreenImage& a, const ArtRead& read) {
    ScreenImage b;
    std::vector<std::string> notes;
    std::string error;
    if (!read.ok || !FitToScreen(read.picture, false, b, notes, error) ||
        std::memcmp(a.cells, b.cells, sizeof a.cells) != 0)
        __builtin_trap();
}

void RoundTrips(const ArtRead& read) {
    ScreenImage screen;
    std::vector<std::string> notes;
    std::string error;
    if (!read.ok || !FitToScreen(read.picture, false, screen, notes, error)) return;
    Same(screen, ReadBinaryText(WriteBinaryText(screen)));
    Same(screen, ReadXBin(WriteXBin(screen)));
    std::string out;
    std::vector<CellProblem> problems;
    if (WriteAnsi(screen, out, problems)) Same(screen, ReadAnsi(out));
    if (WriteScreenSource(screen, out, problems)) Same(screen, ReadScreenSource(out));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 70000) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 5) {
    case 0: RoundTrips(ReadAnsi(bytes)); break;
    case 1: RoundTrips(ReadBinaryText(bytes)); break;
    case 2: RoundTrips(ReadXBin(bytes)); break;
    case 3: RoundTrips(ReadScreenSource(bytes)); break;
    default: {
        std::string document;
        std::vector<TextPlace> places;
        if (DocumentFromUtf8(bytes, document, places)) {
            std::string again;
            if (!DocumentFromUtf8(DocumentToUtf8(document, places), again, places) || again != document)
                __builtin_trap();
        }
        // Any document without a lone LF comes back exactly.
        bool loneLf = false;
        for (size_t i = 0; i < bytes.size(); ++i) loneLf = loneLf || (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'));
        if (!loneLf) {
            std::string back;
            if (!DocumentFromUtf8(DocumentToUtf8(bytes, places), back, places) || back != bytes) __builtin_trap();
        }
        break;
    }
    }
    return 0;
}
