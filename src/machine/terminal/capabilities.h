// What the terminal can show: its colours and its character set, decided from what the
// environment, the terminfo entry and the terminal's own answers say. Pure functions of
// those inputs, so that every combination can be tested.
#pragma once

#include "machine/terminal/frame.h"

/// What is known about the terminal's colours.
struct ColourFacts {
    const char* colorterm;   ///< COLORTERM, nullptr when not set
    const char* term;        ///< TERM, nullptr when not set
    int terminfoColours;     ///< the colour count of TERM's terminfo entry; -1 when not looked up or none
    bool readsBackRgb;       ///< the terminal's replies at start show 24-bit colour: it read one
                             ///< back, or it named itself as a terminal that draws them
};

/// The terminfo colour count of a terminal that takes 24-bit colour values directly.
constexpr int TERMINFO_DIRECT_COLOURS = 1 << 24;

/// True when COLORTERM announces 24-bit colour ("truecolor" or "24bit", letter case ignored).
bool AnnouncesRgb(const char* colorterm);

/// The best colours the terminal really has: 24-bit where COLORTERM announces it, the
/// terminal read a 24-bit colour back or terminfo says it takes them; the 256-colour palette
/// where terminfo counts 256 colours or more or TERM ends in "256color"; else the 16 ANSI colours.
ColourMode ChooseColours(const ColourFacts& facts);

/// True when asking the terminal whether it shows 24-bit colour can change the choice and is
/// safe: not when 24-bit colour is known already, and not on the Linux console or a dumb
/// terminal, which would show the question as text.
bool WorthAskingForRgb(const ColourFacts& facts);

/// True when the locale named by the environment (the first of LC_ALL, LC_CTYPE and LANG that
/// is set and not empty; nullptr for one not set) uses UTF-8, so the terminal takes it.
bool LocaleTakesUtf8(const char* lcAll, const char* lcCtype, const char* lang);
