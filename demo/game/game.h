// Lantern Night, the demo game that the shell starts.
#pragma once

/// The game's entry. Refuses to run (message on standard output, exit code 1) unless it was
/// started the way the shell starts it; otherwise shows the title with the arguments it got,
/// plays the nine courtyards and ends with exit code 0. Ends the process; never returns.
[[noreturn]] void GameMain(int argc, const char* const argv[]);
