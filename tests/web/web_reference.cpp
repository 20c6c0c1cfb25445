// web_reference: what the web tests hold the page against, from the same program on the
// headless PC.
//
//   web_reference screens SET STEP...
//     The files of the folder SET form the current directory, standard output is the console
//     (as in the page) and the host starts DOS programs itself (as the page does). Each STEP is
//     the PC key bytes of one key press in hex ("32" the digit 2, "0051" PgDn). For the start
//     and then after each step, one JSON line: how the run stands ("wait" for a key, "exit",
//     "exec"), the cells in hex, the cursor, and each row as Unicode text.
//   web_reference print-text FILE
//     The printer bytes of FILE as the print service gets them: UTF-8.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "machine/console.h"
#include "machine/cp437.h"
#include "machine/terminal/printer_text.h"
#include "support.h"

namespace {

std::string Json(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string Hex(const uint8_t* bytes, size_t count) {
    static const char DIGITS[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        out += DIGITS[bytes[i] >> 4];
        out += DIGITS[bytes[i] & 15];
    }
    return out;
}

bool ParseHex(const std::string& text, std::string& bytes) {
    if (text.empty() || text.size() % 2 != 0) return false;
    for (size_t i = 0; i < text.size(); i += 2) {
        const std::string pair = text.substr(i, 2);
        if (pair.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
        bytes += static_cast<char>(std::stoi(pair, nullptr, 16));
    }
    return true;
}

std::string Screen(const RunEnd& end) {
    const PcScreen& screen = PcVideo();
    std::string line = "{\"end\":";
    switch (end.kind) {
    case RunEnd::KEYS_EXHAUSTED: line += "\"wait\""; break;
    case RunEnd::EXITED: line += "\"exit\",\"code\":" + std::to_string(end.code); break;
    case RunEnd::EXECED: line += "\"exec\",\"path\":" + Json(end.exec.path); break;
    case RunEnd::RETURNED: line += "\"return\",\"code\":" + std::to_string(end.code); break;
    }
    line += ",\"cells\":\"" + Hex(screen.cells, sizeof screen.cells) + "\"";
    line += ",\"cursor\":[" + std::to_string(screen.cursorX) + "," + std::to_string(screen.cursorY) + "," +
            std::to_string(screen.cursorShape) + "]";
    line += ",\"rows\":[";
    for (int y = 0; y < SCREEN_ROWS; ++y) {
        std::string row;
        for (int x = 0; x < SCREEN_COLS; ++x) AppendUtf8(row, Cp437ToUnicode(screen.cells[(y * SCREEN_COLS + x) * 2]));
        line += (y > 0 ? "," : "") + Json(row);
    }
    return line + "]}";
}

int Screens(const std::string& set, const std::vector<std::string>& steps) {
    PutDirectoryFiles(set);
    std::vector<std::string> keys(1);
    for (const auto& step : steps) {
        std::string bytes;
        if (!ParseHex(step, bytes)) {
            std::cerr << "web_reference: \"" << step << "\" is not key bytes in hex\n";
            return 2;
        }
        keys.push_back(keys.back() + bytes);
    }
    for (const auto& typed : keys) {
        HeadlessReset();
        HeadlessSetStdoutIsConsole(true);
        HeadlessSetLaunchHost(LaunchHost{false, true});  // the page, with the programs built for it
        HeadlessScriptKeys(typed);
        RunEnd end = RunShell({});
        std::cout << Screen(end) << "\n";
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 2 && args[0] == "screens") return Screens(args[1], {args.begin() + 2, args.end()});
    if (args.size() == 2 && args[0] == "print-text") {
        const std::string bytes = ReadFile(args[1]);
        std::cout << PrinterTextUtf8(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
        return 0;
    }
    std::cerr << "usage: web_reference screens SET STEP... | web_reference print-text FILE\n";
    return 2;
}
