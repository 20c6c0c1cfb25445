// Reading the capabilities of one entry, and letting the entry go again. The terminfo
// library is loaded when an entry is first read: a program that never reads one (shltool but
// for its preview) starts without loading it.
#include "machine/terminal/terminfo.h"

#include <dlfcn.h>
#include <term.h>

#include <cstring>
#include <type_traits>

namespace {

// The library's functions that are used, with the types term.h gives them.
struct Terminfo {
    decltype(&::setupterm) setupterm;
    decltype(&::tigetnum) tigetnum;
    decltype(&::tigetflag) tigetflag;
    decltype(&::tigetstr) tigetstr;
    decltype(&::set_curterm) set_curterm;
    decltype(&::del_curterm) del_curterm;
    const char* ttytype;  // the names line of the entry set up last (a variable of the library)
};

// The library's functions, loaded on the first call; null when it cannot be loaded (then no
// terminal type has an entry).
const Terminfo* LoadTerminfo() {
    static const Terminfo* const loaded = []() -> const Terminfo* {
        void* library = dlopen(TEXTSHELL_TINFO_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return nullptr;
        static Terminfo t;
        auto find = [library](const char* name, auto& entry) {
            entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(dlsym(library, name));
            return entry != nullptr;
        };
        if (!find("setupterm", t.setupterm) || !find("tigetnum", t.tigetnum) || !find("tigetflag", t.tigetflag) ||
            !find("tigetstr", t.tigetstr) || !find("set_curterm", t.set_curterm) || !find("del_curterm", t.del_curterm) ||
            !find("ttytype", t.ttytype))
            return nullptr;
        return &t;
    }();
    return loaded;
}

// tigetstr's answer for a string capability: nullptr when the entry lacks it, (char*)-1 when
// it is no string capability at all.
std::string StringCapability(const Terminfo& ti, const char* name) {
    char* value = ti.tigetstr(name);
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
    const Terminfo* ti = LoadTerminfo();
    if (ti == nullptr) return entry;
    int error = 0;
    // Descriptor -1: nothing is asked of the terminal itself; error is set rather than a
    // message printed when the entry is missing.
    if (ti->setupterm(term, -1, &error) != 0) return entry;  // ERR: no such entry
    entry.found = true;
    const int colours = ti->tigetnum("colors");
    entry.colours = colours > 0 ? colours : -1;
    entry.bce = ti->tigetflag("bce") > 0;
    entry.smkx = StringCapability(*ti, "smkx");
    entry.rmkx = StringCapability(*ti, "rmkx");
    entry.khome = StringCapability(*ti, "khome");
    entry.kend = StringCapability(*ti, "kend");
    entry.kpp = StringCapability(*ti, "kpp");
    entry.knp = StringCapability(*ti, "knp");
    entry.ka1 = StringCapability(*ti, "ka1");
    entry.ka3 = StringCapability(*ti, "ka3");
    entry.kb2 = StringCapability(*ti, "kb2");
    entry.kc1 = StringCapability(*ti, "kc1");
    entry.kc3 = StringCapability(*ti, "kc3");
    // The entry's names line: its own name, its aliases and a description, split by "|".
    entry.name.assign(ti->ttytype, std::strcspn(ti->ttytype, "|"));
    ti->del_curterm(ti->set_curterm(nullptr));
    return entry;
}
