// Lantern Night, the demo game that the shell starts.
#pragma once

/// The game's entry. Refuses to run (message on standard output, exit code 1) unless it was
/// started the way the shell starts it; otherwise shows the title with the arguments it got and
/// plays the nine courtyards. When the player leaves, hands over to the end-screen viewer as the
/// shell's Esc does (LOADSCN.EXE LAST.SHL ENDSCN.SCN), or, where that cannot start, thanks the
/// player and ends with exit code 0. Ends the process; never returns.
[[noreturn]] void GameMain(int argc, const char* const argv[]);
