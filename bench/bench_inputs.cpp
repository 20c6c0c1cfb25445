/*
 * Builds the inputs of the compression benchmarks on first request and keeps each one for the rest
 * of the run. GetBenchInput looks a name up in a map and, on a miss, Make picks the builder; a
 * name it does not know is taken as a reference stream. Each builder fills chunks or sets problem;
 * Chunk cuts the large file-based inputs to 1 MiB in 64,000-byte pieces. The generated inputs
 * start their noise from fixed seeds, so every run sees the same bytes.
 */
#include "bench_inputs.h"

#include <png.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "lzh_worst_inputs.h"
#include "resource/lzh.h"

namespace {

// Also the cap for "bin"; LICENSES_CHUNK also sizes the "b64" chunks and the worst inputs.
constexpr size_t LICENSES_BYTES = 1u << 20;
constexpr size_t LICENSES_CHUNK = 64000;
constexpr int LICENSES_REPEATS = 5;

// The first 1 MiB of all, in chunks of LICENSES_CHUNK bytes; a problem when all is shorter.
void Chunk(BenchInput& input, std::vector<uint8_t> all, const std::string& what) {
    if (all.size() < LICENSES_BYTES) {
        input.problem = what + " holds less than 1 MiB";
        return;
    }
    // Keeps exactly 1,048,576 bytes: 16 chunks of 64,000 and a last one of 24,576, which the min
    // below yields.
    all.resize(LICENSES_BYTES);
    for (size_t at = 0; at < all.size(); at += LICENSES_CHUNK) {
        size_t n = std::min(LICENSES_CHUNK, all.size() - at);
        input.chunks.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(at),
                                  all.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
}

// The regular files of a directory (symbolic links left out) in byte order of their names,
// as ls lists them in the C locale.
std::vector<std::filesystem::path> FilesOf(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> files;
    // With an error code, a missing directory gives an empty list rather than an exception, and
    // Chunk then reports the input as too short.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error))
        if (entry.is_regular_file() && !entry.is_symlink()) files.push_back(entry.path());
    // std::string comparison orders by byte, so "Z" sorts before "a".
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a.filename().string() < b.filename().string(); });
    return files;
}

BenchInput Licenses() {
    BenchInput input{"licenses", {}, {}};
    const std::filesystem::path dir = "/usr/share/common-licenses";
    std::vector<std::filesystem::path> files = FilesOf(dir);
    std::vector<uint8_t> all;
    // Size is checked only between passes, so a pass can go past 1 MiB; Chunk trims the excess.
    // With no files, all five passes add nothing.
    for (int r = 0; r < LICENSES_REPEATS && all.size() < LICENSES_BYTES; ++r)
        for (const auto& file : files) {
            std::vector<uint8_t> bytes = ReadBytes(file.string());
            all.insert(all.end(), bytes.begin(), bytes.end());
        }
    Chunk(input, std::move(all), dir.string() + " after five repeats");
    return input;
}

// Machine code: the ELF files of /usr/bin one after the other, in name order.
BenchInput Binaries() {
    BenchInput input{"bin", {}, {}};
    std::vector<uint8_t> all;
    for (const auto& file : FilesOf("/usr/bin")) {
        // Checked before each file, so the last file read may go past 1 MiB; Chunk trims it.
        if (all.size() >= LICENSES_BYTES) break;
        std::vector<uint8_t> bytes = ReadBytes(file.string());
        // Only files that begin with the four ELF magic bytes are kept; shorter files are skipped.
        if (bytes.size() >= 4 && bytes[0] == 0x7F && bytes[1] == 'E' && bytes[2] == 'L' && bytes[3] == 'F')
            all.insert(all.end(), bytes.begin(), bytes.end());
    }
    Chunk(input, std::move(all), "the ELF files of /usr/bin");
    return input;
}

// A grey picture of 320 x 200 pixels, one byte each: soft light from a corner, a disc, and a
// little noise, as a scanned or rendered image has.
BenchInput GreyImage() {
    BenchInput input{"img", {}, {}};
    constexpr int W = 320, H = 200;
    std::vector<uint8_t> pixels(W * H);
    uint32_t noise = 4242;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            noise = noise * 1103515245u + 12345u;
            // Takes bits 16 and up of the state, giving -2 to 2.
            int jitter = static_cast<int>((noise >> 16) % 5) - 2;
            // A ramp from 0 at (0,0) to (319+398)*255/720 = 253 at (319,199).
            int shade = (x + 2 * y) * 255 / (W + 2 * H);
            int dx = x - 200, dy = y - 90;
            // Inside a disc of radius 60 around (200,90) the ramp is replaced: 230 at the centre,
            // falling to about 140 at the edge.
            if (dx * dx + dy * dy < 60 * 60) shade = 230 - (dx * dx + dy * dy) / 40;
            pixels[static_cast<size_t>(y * W + x)] = static_cast<uint8_t>(std::clamp(shade + jitter, 0, 255));
        }
    input.chunks.push_back(std::move(pixels));
    return input;
}

// Base64 text in lines of 76, as mail and certificates carry it, of bytes without pattern:
// four chunks of 64,000.
BenchInput Base64() {
    BenchInput input{"b64", {}, {}};
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<uint8_t> all;
    uint32_t noise = 777;
    size_t column = 0;
    while (all.size() < 4 * LICENSES_CHUNK) {
        noise = noise * 1103515245u + 12345u;
        // Keeps 24 of the 32 state bits, which the loop splits into four 6-bit digits, shifting by
        // 18, 12, 6, then 0.
        uint32_t group = noise >> 8;  // three bytes
        for (int shift = 18; shift >= 0; shift -= 6) all.push_back(static_cast<uint8_t>(digits[group >> shift & 63]));
        // Every 19 groups the column reaches 76, so each line is 77 bytes with its newline.
        if ((column += 4) == 76) {
            all.push_back('\n');
            column = 0;
        }
    }
    // Trims the last group's overshoot to exactly 256,000 bytes, so every chunk below is full and
    // needs no min.
    all.resize(4 * LICENSES_CHUNK);
    for (size_t at = 0; at < all.size(); at += LICENSES_CHUNK)
        input.chunks.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(at),
                                  all.begin() + static_cast<std::ptrdiff_t>(at + LICENSES_CHUNK));
    return input;
}

BenchInput FileInput(const std::string& name, const std::string& path) {
    BenchInput input{name, {}, {}};
    std::vector<uint8_t> bytes = ReadBytes(path);
    // An empty file counts as unreadable too.
    if (bytes.empty())
        input.problem = "cannot read " + path;
    else
        input.chunks.push_back(std::move(bytes));
    return input;
}

// Pixels like a photograph's: smooth shades with a little noise, so that the deflated data
// is as dense as in a real PNG file.
BenchInput Png() {
    BenchInput input{"png", {}, {}};
    constexpr unsigned W = 320, H = 200;
    std::vector<uint8_t> pixels(W * H * 3);
    uint32_t noise = 12345;
    for (unsigned y = 0; y < H; ++y)
        for (unsigned x = 0; x < W; ++x) {
            noise = noise * 1103515245u + 12345u;
            auto jitter = static_cast<int>((noise >> 16) % 9) - 4;
            uint8_t* p = &pixels[(y * W + x) * 3];
            p[0] = static_cast<uint8_t>(std::clamp(static_cast<int>(x * 255 / W) + jitter, 0, 255));
            p[1] = static_cast<uint8_t>(std::clamp(static_cast<int>(y * 255 / H) + jitter, 0, 255));
            p[2] = static_cast<uint8_t>(std::clamp(static_cast<int>((x + y) * 255 / (W + H)) - jitter, 0, 255));
        }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = W;
    image.height = H;
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // A row stride of 0 lets libpng derive the row length from width and format. This call only
    // sizes the output; the write below then sets size to the length actually written.
    if (!png_image_write_get_memory_size(image, size, 0, pixels.data(), 0, nullptr)) {
        input.problem = "libpng cannot size the image";
        return input;
    }
    std::vector<uint8_t> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr)) {
        input.problem = std::string("libpng: ") + image.message;
        return input;
    }
    bytes.resize(size);
    input.chunks.push_back(std::move(bytes));
    return input;
}

// The expansion of a reference stream, through the decoder (which the tests hold byte-exact).
BenchInput ReferenceText(const std::string& name) {
    BenchInput input{name, {}, {}};
    std::vector<uint8_t> container =
        ReadBytes(std::string(TEXTSHELL_SOURCE_DIR) + "/tests/fixtures/vectors/" + name + ".cmp1");
    // Needs at least the 14-byte header before the stream.
    if (container.size() < 14) {
        input.problem = "cannot read the reference stream " + name;
        return input;
    }
    uint32_t expanded = 0;
    // Runs from byte 9 down to byte 6, so byte 6 ends up lowest: a little-endian 32-bit size.
    for (int i = 3; i >= 0; --i) expanded = expanded << 8 | container[6 + i];
    std::vector<uint8_t> out(expanded);
    PtrSlot source, sink;
    source.far = container.data() + 14;
    sink.far = out.data();
    // Both pointers are far, and the packed length is the container minus its header.
    LzhExpand(&source, &sink, expanded, static_cast<uint32_t>(container.size() - 14), PTR_IN_FAR | PTR_OUT_FAR);
    input.chunks.push_back(std::move(out));
    return input;
}

BenchInput DemoDocuments() {
    BenchInput input{"demo", {}, {}};
    for (const char* name : DEMO_DOCUMENTS) {
        std::vector<uint8_t> bytes = ReadBytes(std::string(TEXTSHELL_SOURCE_DIR) + "/demo/docs/" + name);
        // One missing document clears every chunk, so the input is either whole or absent.
        if (bytes.empty()) {
            input.problem = std::string("cannot read demo/docs/") + name;
            input.chunks.clear();
            return input;
        }
        input.chunks.push_back(std::move(bytes));
    }
    return input;
}

BenchInput Make(const std::string& name) {
    // The worst-input names are checked first and so take precedence over every other builder.
    for (const char* worst : LZH_WORST_INPUTS)
        if (name == worst) return BenchInput{name, {LzhWorstInput(name, LICENSES_CHUNK)}, {}};
    if (name == "licenses") return Licenses();
    if (name == "true") return FileInput(name, "/bin/true");
    if (name == "bin") return Binaries();
    if (name == "img") return GreyImage();
    if (name == "b64") return Base64();
    if (name == "png") return Png();
    if (name == "demo") return DemoDocuments();
    return ReferenceText(name);
}

}  // namespace

const BenchInput& GetBenchInput(const std::string& name) {
    // Emplace never moves existing map entries, so returned references stay valid. Inputs with a
    // problem are cached too, so a failure is not retried.
    static std::map<std::string, BenchInput> inputs;
    auto it = inputs.find(name);
    if (it == inputs.end()) it = inputs.emplace(name, Make(name)).first;
    return it->second;
}

size_t TotalBytes(const BenchInput& input) {
    size_t n = 0;
    for (const auto& chunk : input.chunks) n += chunk.size();
    return n;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A stream that failed to open reads as end at once, giving the empty vector the header
    // promises.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
