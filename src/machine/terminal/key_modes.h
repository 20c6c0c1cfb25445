// The keyboard's terminal modes, and the key forms they bring, chosen from the terminal's
// terminfo entry. Pure, so that every entry can be tested.
#pragma once

#include <string>

#include "machine/terminal/terminfo.h"

/// What the keyboard sets on the terminal while the program runs, and how to read its keys.
struct KeyModes {
    std::string set;          ///< keypad transmit (the entry's smkx) and xterm's Alt as an Esc prefix
    std::string undo;         ///< what puts them back, newest first
    bool stKeys;              ///< for KeyDecoder::stKeys
    bool digitPadKeys;        ///< for KeyDecoder::digitPadKeys
};

/// The modes for a terminal with this entry. Keypad transmit is the entry's own pair
/// (smkx, rmkx), so that its keys come in the forms its key capabilities list; an entry
/// without the pair (the Linux console) gets none, and a type without an entry xterm's.
/// stKeys where the entry's keypad is a cursor pad, as st's is: its corner keys (ka1, ka3,
/// kc1, kc3) are Home, PgUp, End and PgDn. digitPadKeys for the entries of rxvt
/// and mlterm (by the entry's name), whose keypad sends its digits' forms for its cursor keys.
KeyModes ChooseKeyModes(const TerminfoEntry& entry);
