// Deciding the terminal's colours and character set from what is known about it.
#include "machine/terminal/capabilities.h"

#include <strings.h>

#include <cstring>

namespace {

bool EndsWith(const char* text, const char* suffix) {
    const size_t n = std::strlen(text);
    const size_t m = std::strlen(suffix);
    return n >= m && std::strcmp(text + n - m, suffix) == 0;
}

bool IsSet(const char* value) { return value != nullptr && value[0] != '\0'; }

// "en_US.UTF-8", "C.utf8", "de_DE.UTF-8@euro": the codeset is named after the dot; a name
// without one ("UTF-8", as some systems set LC_CTYPE) may be the codeset alone.
bool NamesUtf8(const char* locale) {
    const char* dot = std::strchr(locale, '.');
    const char* codeset = dot != nullptr ? dot + 1 : locale;
    const size_t length = std::strcspn(codeset, "@");
    return (length == 5 && strncasecmp(codeset, "UTF-8", 5) == 0) || (length == 4 && strncasecmp(codeset, "UTF8", 4) == 0);
}

}  // namespace

bool AnnouncesRgb(const char* colorterm) {
    return colorterm != nullptr && (strcasecmp(colorterm, "truecolor") == 0 || strcasecmp(colorterm, "24bit") == 0);
}

ColourMode ChooseColours(const ColourFacts& facts) {
    if (AnnouncesRgb(facts.colorterm) || facts.readsBackRgb || facts.terminfoColours >= TERMINFO_DIRECT_COLOURS)
        return COLOURS_24BIT;
    if (facts.terminfoColours >= 256 || (facts.term != nullptr && EndsWith(facts.term, "256color")))
        return COLOURS_256;
    return COLOURS_16;
}

bool WorthAskingForRgb(const ColourFacts& facts) {
    if (AnnouncesRgb(facts.colorterm) || facts.terminfoColours >= TERMINFO_DIRECT_COLOURS) return false;
    if (!IsSet(facts.term)) return false;
    return std::strncmp(facts.term, "linux", 5) != 0 && std::strcmp(facts.term, "dumb") != 0;
}

bool LocaleTakesUtf8(const char* lcAll, const char* lcCtype, const char* lang) {
    for (const char* locale : {lcAll, lcCtype, lang}) {
        if (IsSet(locale)) return NamesUtf8(locale);
    }
    return false;
}
