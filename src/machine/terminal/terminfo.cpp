// Reading the capabilities of one entry, and letting the entry go again.
#include "machine/terminal/terminfo.h"

#include <term.h>

#include <cstring>

namespace {

// tigetstr's answer for a string capability: nullptr when the entry lacks it, (char*)-1 when
// it is no string capability at all.
std::string StringCapability(const char* name) {
    char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return "";
    std::string text;
    for (const char* p = value; *p != '\0'; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = std::strchr(p, '>');
            if (end != nullptr) {
                p = end;
                continue;
            }
        }
        text += *p;
    }
    return text;
}

}  // namespace

TerminfoEntry TerminfoRead(const char* term) {
    TerminfoEntry entry{false, -1, false, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
    if (term == nullptr || term[0] == '\0') return entry;
    int error = 0;
    // Descriptor -1: nothing is asked of the terminal itself; error is set rather than a
    // message printed when the entry is missing.
    if (setupterm(term, -1, &error) != 0) return entry;  // ERR: no such entry
    entry.found = true;
    const int colours = tigetnum("colors");
    entry.colours = colours > 0 ? colours : -1;
    entry.bce = tigetflag("bce") > 0;
    entry.smkx = StringCapability("smkx");
    entry.rmkx = StringCapability("rmkx");
    entry.khome = StringCapability("khome");
    entry.kend = StringCapability("kend");
    entry.kpp = StringCapability("kpp");
    entry.knp = StringCapability("knp");
    entry.ka1 = StringCapability("ka1");
    entry.ka3 = StringCapability("ka3");
    entry.kb2 = StringCapability("kb2");
    entry.kc1 = StringCapability("kc1");
    entry.kc3 = StringCapability("kc3");
    // The entry's names line: its own name, its aliases and a description, split by "|".
    entry.name.assign(ttytype, std::strcspn(ttytype, "|"));
    del_curterm(cur_term);
    cur_term = nullptr;
    return entry;
}
