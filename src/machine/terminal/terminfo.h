// The system's terminfo database, through its library.
#pragma once

/// The colour count ("colors") of the terminfo entry for the terminal type term; -1 when
/// term is not set or has no entry, or the entry gives no count.
int TerminfoColours(const char* term);
