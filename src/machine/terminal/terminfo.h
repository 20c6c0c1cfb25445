// The system's terminfo database, through its library.
#pragma once

#include <string>

/// What the display and the keyboard take from the terminfo entry of a terminal type.
struct TerminfoEntry {
    bool found;        ///< the type has an entry; everything below is empty without one
    int colours;       ///< "colors"; -1 when the entry gives no count
    bool bce;          ///< "bce": erasing fills cells with the current background colour
    std::string smkx;  ///< keypad transmit on (the key capabilities hold while it is on)
    std::string rmkx;  ///< keypad transmit off
    std::string khome, kend, kpp, knp;     ///< Home, End, PgUp, PgDn
    std::string ka1, ka3, kb2, kc1, kc3;   ///< the keypad's corners and centre
    std::string name;  ///< the entry's own name, the first of its names (an alias resolved)
};

/// The entry for the terminal type term; found is false when term is not set or has no entry.
/// Padding ("$<5>") is left out of the strings: the terminal is written to without delays.
TerminfoEntry TerminfoRead(const char* term);
