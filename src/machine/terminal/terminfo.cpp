// Reading one number from the terminfo entry, and letting the entry go again.
#include "machine/terminal/terminfo.h"

#include <term.h>

int TerminfoColours(const char* term) {
    if (term == nullptr || term[0] == '\0') return -1;
    int error = 0;
    // Descriptor -1: nothing is asked of the terminal itself; error is set rather than a
    // message printed when the entry is missing.
    if (setupterm(term, -1, &error) != 0) return -1;  // ERR: no such entry
    int colours = tigetnum("colors");
    del_curterm(cur_term);
    cur_term = nullptr;
    return colours > 0 ? colours : -1;
}
