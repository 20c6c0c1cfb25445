// shltool's readers of outside drawings and documents: ANSI art, binary text, XBin, the
// readable screen source, and UTF-8 documents. The first byte picks the reader (its value
// modulo 5) and the format of the way back (the rest of it), the rest is the file. Whatever a
// reader accepts and fits the screen must come back byte for byte through that format, when
// the format can hold it; a document must come back through UTF-8.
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

// One round trip a run: writing and reading a whole screen costs more than most inputs.
void RoundTrip(const ArtRead& read, int format) {
    ScreenImage screen;
    std::vector<std::string> notes;
    std::string error;
    if (!read.ok || !FitToScreen(read.picture, false, screen, notes, error)) return;
    std::string out;
    std::vector<CellProblem> problems;
    switch (format % 4) {
    case 0: Same(screen, ReadBinaryText(WriteBinaryText(screen))); break;
    case 1: Same(screen, ReadXBin(WriteXBin(screen))); break;
    case 2:
        if (WriteAnsi(screen, out, problems)) Same(screen, ReadAnsi(out));
        break;
    default:
        if (WriteScreenSource(screen, out, problems)) Same(screen, ReadScreenSource(out));
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 70000) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const int back = data[0] / 5;
    switch (data[0] % 5) {
    case 0: RoundTrip(ReadAnsi(bytes), back); break;
    case 1: RoundTrip(ReadBinaryText(bytes), back); break;
    case 2: RoundTrip(ReadXBin(bytes), back); break;
    case 3: RoundTrip(ReadScreenSource(bytes), back); break;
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
            std::string again;
            if (!DocumentFromUtf8(DocumentToUtf8(bytes, places), again, places) || again != bytes) __builtin_trap();
        }
        break;
    }
    }
    return 0;
}
