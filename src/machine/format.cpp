/*
 * Formats printf-style into a std::string. It first tries a 256-byte stack buffer; when the output
 * does not fit, it formats again into a string sized from the first count.
 */
#include "machine/format.h"

#include <cstdio>

std::string FormatText(const char* format, va_list args) {
    char small[256];
    va_list again;
    // vsnprintf consumes args, so the second pass needs its own copy.
    va_copy(again, args);
    int n = std::vsnprintf(small, sizeof small, format, args);
    std::string out;
    if (n < 0) {
        va_end(again);
        return out;
    }
    if (n < static_cast<int>(sizeof small)) {
        out.assign(small, static_cast<size_t>(n));
    } else {
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, again);
        out.resize(static_cast<size_t>(n));
    }
    va_end(again);
    return out;
}
