// The shared reading rules of the markup language.
#include "present/markup.h"

#include "machine/system.h"

namespace {

int HexDigit(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

/// True when none of the count characters at p is the NUL (stops at the first one).
bool NoNulWithin(const uint8_t* p, int count) {
    for (int i = 0; i < count; ++i)
        if (p[i] == 0) return false;
    return true;
}

}  // namespace

uint16_t ReadHex(const uint8_t* chars, int count) {
    unsigned value = 0;
    for (int i = 0; i < count; ++i) value = value * 16 + static_cast<unsigned>(HexDigit(chars[i]));
    return static_cast<uint16_t>(value);
}

MarkupCode CodeOf(const uint8_t* letters) {
    static constexpr struct {
        char first, second;
        MarkupCode code;
    } CODES[] = {{'T', 'B', CODE_TB}, {'C', 'E', CODE_CE}, {'B', 'G', CODE_BG}, {'F', 'G', CODE_FG},
                 {'E', 'P', CODE_EP}, {'G', 'X', CODE_GX}, {'G', 'Y', CODE_GY}, {'X', 'X', CODE_XX}};
    for (const auto& c : CODES)
        if (letters[0] == c.first && letters[1] == c.second) return c.code;
    return CODE_OTHER;
}

int CodeArgCount(MarkupCode code) {
    switch (code) {
    case CODE_TB:
    case CODE_BG:
    case CODE_FG:
        return 1;
    case CODE_GX:
    case CODE_GY:
        return 3;
    default:
        return 0;
    }
}

bool ReadCode(uint8_t* caret, CodeRead* out) {
    uint8_t* letters = caret + 1;
    if (!NoNulWithin(letters, 2)) return false;
    MarkupCode code = CodeOf(letters);
    uint8_t* args = letters + 2;
    int count = CodeArgCount(code);
    if (!NoNulWithin(args, count)) return false;
    out->code = code;
    out->arg = count > 0 ? ReadHex(args, count) : 0;
    out->next = args + count;
    return true;
}

bool CaretStartsLine(const uint8_t* caret, const uint8_t* textStart) {
    // Before the text's first character there is nothing to look at; the flag is set there.
    return caret == textStart || caret[-1] == '\n';
}

uint8_t* SkipLineEnd(uint8_t* p, bool lineStart) {
    if (lineStart && p[0] == ' ' && p[1] == '\n') return p + 2;
    return p;
}

int CentredWidth(const uint8_t* p) {
    int width = 0;
    while (*p != 0 && *p != '\n') {
        if (*p != MARKUP_CARET) {
            ++width;
            ++p;
            continue;
        }
        // The caret and its two letters, then the arguments of the colour and position codes.
        // The argument of TB is not passed over here: it is counted as a character.
        if (!NoNulWithin(p + 1, 2)) break;
        MarkupCode code = CodeOf(p + 1);
        p += 3;
        int skip = (code == CODE_TB) ? 0 : CodeArgCount(code);
        if (!NoNulWithin(p, skip)) break;
        p += skip;
    }
    return width;
}

int CentreOffset(int left, int right, int width) { return (right - left + 1 - width) / 2; }

RunScan ScanRun(uint8_t* cur, int col, int right) {
    RunScan scan{cur, col, false, false};
    // The edge is tested before the character is looked at.
    while (scan.end + 1 <= right && *scan.stop != 0 && *scan.stop != '\n' && *scan.stop != MARKUP_CARET) {
        ++scan.end;
        ++scan.stop;
    }
    scan.endsLine = *scan.stop == '\n';
    if (scan.end + 1 > right) {
        scan.atEdge = true;
        uint8_t* cut = scan.stop;
        int cutEnd = scan.end;
        while (scan.stop != cur && *scan.stop != ' ' && *scan.stop != '\n') {
            --scan.stop;
            --scan.end;
        }
        if (scan.stop == cur) {  // no break point in the run: cut it at the edge
            scan.stop = cut;
            scan.end = cutEnd;
        }
    }
    return scan;
}

void CentreLine(LinePosition& at, int left, int right) {
    int offset = CentreOffset(left, right, CentredWidth(at.cur));
    if (offset >= 0) {
        at.col = offset;
        at.centring = true;
    }
}

bool NextRun(LinePosition& at, int left, int right, Run* run) {
    at.lineStart = false;
    run->scan = ScanRun(at.cur, at.col, right);
    run->start = at.cur;
    run->length = static_cast<int>(run->scan.stop - at.cur);
    run->column = at.centring ? at.col + left : at.col;
    if (run->length == 0 && at.col == left && *at.cur != '\n' && *at.cur != ' ') return false;
    if (run->length >= RUN_LIMIT) ShellError("SHELL ERROR : Print buffer string too long!");
    return true;
}

bool PassRun(LinePosition& at, const Run& run, int left) {
    at.cur = run.scan.stop;
    at.col = run.scan.end;
    if (run.scan.endsLine) at.centring = false;
    if (*at.cur == ' ' || *at.cur == '\n') ++at.cur;
    if (*run.scan.stop == MARKUP_CARET) return false;
    at.col = left;
    return true;
}
