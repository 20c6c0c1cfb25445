// mkscreen: builds an 80x25 screen image file (BKGND.SHL, ENDSCN.SCN) from a readable source.
//
// Source format (UTF-8):
//   # comment lines, and empty lines, are skipped outside the rows of a grid
//   [screen]   then 25 lines of 80 characters, each a glyph of code page 437 in Unicode
//   [colours]  then 25 lines of 80 key characters, one per cell
//   [keys]     then lines "K AA": key character K gives attribute AA (two hex digits);
//              "#" cannot be a key, since such a line is a comment
// The 25 lines after [screen] or [colours] are rows, taken as they stand: a row may begin
// with "#" (a glyph like any other), and an empty line there is a row too short.
// Output: a 7-byte header, then 4000 bytes of character, attribute per cell. Nothing is
// written unless the whole source is sound.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "machine/cp437.h"

namespace {

int Fail(const std::string& message) {
    std::cerr << "mkscreen: " << message << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: mkscreen SOURCE OUT\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) return Fail(std::string("cannot read ") + argv[1]);
    std::vector<std::string> screen, colours;
    std::map<uint32_t, int> keys;
    std::string section, line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        bool inGrid = (section == "[screen]" && screen.size() < 25) ||
                      (section == "[colours]" && colours.size() < 25);
        if (inGrid) {
            (section == "[screen]" ? screen : colours).push_back(line);
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        if (line == "[screen]" || line == "[colours]" || line == "[keys]") {
            if ((line == "[screen]" && !screen.empty()) ||
                (line == "[colours]" && !colours.empty()))
                return Fail(std::string(argv[1]) + ":" + std::to_string(lineNo) + ": " + line +
                            " appears twice");
            section = line;
            continue;
        }
        std::string where = std::string(argv[1]) + ":" + std::to_string(lineNo) + ": ";
        if (section == "[keys]") {
            size_t i = 0;
            uint32_t key = NextUtf8(line, i);
            unsigned attr;
            if (std::sscanf(line.c_str() + i, " %2x", &attr) != 1)
                return Fail(where + "expected a key and two hex digits");
            keys[key] = static_cast<int>(attr);
        } else if (section == "[screen]" || section == "[colours]") {
            return Fail(where + "more than 25 rows");
        } else {
            return Fail(where + "text outside a section");
        }
    }
    if (screen.size() != 25 || colours.size() != 25)
        return Fail("need 25 rows of [screen] and of [colours]");

    std::string out = "SCREEN\x1a";
    for (int y = 0; y < 25; ++y) {
        size_t si = 0, ci = 0;
        for (int x = 0; x < 80; ++x) {
            std::string where =
                "row " + std::to_string(y + 1) + ", column " + std::to_string(x + 1) + ": ";
            if (si >= screen[y].size())
                return Fail(where + "[screen] row shorter than 80 characters");
            if (ci >= colours[y].size())
                return Fail(where + "[colours] row shorter than 80 characters");
            uint32_t glyph = NextUtf8(screen[y], si);
            uint32_t key = NextUtf8(colours[y], ci);
            int ch = UnicodeToCp437(glyph);
            if (ch < 0) return Fail(where + "character not in code page 437");
            auto attr = keys.find(key);
            if (attr == keys.end()) return Fail(where + "colour key without an entry in [keys]");
            out += static_cast<char>(ch);
            out += static_cast<char>(attr->second);
        }
        if (si != screen[y].size() || ci != colours[y].size())
            return Fail("row " + std::to_string(y + 1) + " longer than 80 characters");
    }
    std::ofstream o(argv[2], std::ios::binary);
    o.write(out.data(), static_cast<std::streamsize>(out.size()));
    o.close();
    if (!o) {
        // A half-written image would look up to date to the build: leave none behind.
        std::remove(argv[2]);
        return Fail(std::string("cannot write ") + argv[2]);
    }
    return 0;
}
