// The offline cache of a publication: the page's worker (sw.js) learns which files make the
// publication and a name for their cache that changes whenever any of them does, so that a new
// publication replaces the old cache whole.
#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "shltool.h"
#include "web_site.h"

namespace fs = std::filesystem;

namespace {

/// The line of sw.js that the stamp replaces, up to its semicolon.
constexpr char PUBLICATION_LINE[] = "const PUBLICATION = ";

/// 64-bit FNV-1a: not for security, only to tell one publication from another.
struct Fnv64 {
    uint64_t hash = 0xcbf29ce484222325ULL;
    void Add(const std::string& bytes) {
        for (char c : bytes) {
            hash ^= static_cast<unsigned char>(c);
            hash *= 0x100000001b3ULL;
        }
        hash ^= 0xFF;  // a separator, so that ("ab", "c") and ("a", "bc") differ
        hash *= 0x100000001b3ULL;
    }
};

/// True for a program built for the web that the set holds (NAME.EXE.mjs, NAME.EXE.wasm).
bool IsSetProgram(const WebSite& site, const std::string& file) {
    const std::string extension = fs::path(file).extension().string();
    std::error_code error;
    return (extension == ".mjs" || extension == ".wasm") && fs::is_regular_file(site.set / file, error);
}

}  // namespace

bool WriteOfflineWorker(const WebSite& site, std::string& error) {
    const fs::path worker = site.out / WEB_OFFLINE_WORKER;
    std::string script;
    if (!ReadWholeFile(worker.string(), SIZE_MAX, script, error)) return false;
    const size_t line = script.find(PUBLICATION_LINE);
    const size_t end = line == std::string::npos ? line : script.find(";\n", line);
    if (end == std::string::npos) {
        error = worker.string() + " is not the web edition's worker (no " + PUBLICATION_LINE + "line)";
        return false;
    }

    std::vector<std::string> files;
    std::error_code code;
    for (fs::recursive_directory_iterator it(site.out, code), stop; !code && it != stop; it.increment(code))
        if (it->is_regular_file(code)) files.push_back(it->path().lexically_relative(site.out).generic_string());
    if (code) {
        error = "cannot list " + site.out.string() + ": " + code.message();
        return false;
    }
    std::sort(files.begin(), files.end());
    Fnv64 hash;
    std::string list;
    for (const std::string& file : files) {
        if (file == WEB_OFFLINE_WORKER) continue;
        std::string bytes;
        if (!ReadWholeFile((site.out / file).string(), SIZE_MAX, bytes, error)) return false;
        hash.Add(file);
        hash.Add(bytes);
        // The emulator and the set's programs built for the web are large, and only some readers
        // start a program: they are kept when first used.
        if (file.rfind(std::string(WEB_EMULATOR_FOLDER) + "/", 0) == 0 || IsSetProgram(site, file)) continue;
        list += (list.empty() ? "" : ", ") + JsonString(file);
    }
    char version[17];
    std::snprintf(version, sizeof version, "%016" PRIx64, hash.hash);
    script.replace(line, end - line, std::string(PUBLICATION_LINE) + "{ version: " + JsonString(version) +
                                         ", files: [" + list + "] }");
    return WriteSiteFile(site, WEB_OFFLINE_WORKER, script, error);
}
