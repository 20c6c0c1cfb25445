// The end-screen viewer: the program the shell starts when the user leaves.
#pragma once

constexpr int FAREWELL_ROW = 24;  // the screen row that the farewell line replaces

/// The viewer's entry: argv[1] names the farewell file, argv[2] the screen file. Shows the
/// screen, waits for a key, then writes the farewell line over row 24 in light grey on black,
/// leaves the cursor at the start of row 25 and ends with exit code 0. A wrong argument count
/// or a missing or short file ends it with a message on a cleared screen and exit code 1.
/// Never returns.
[[noreturn]] void EndScreenMain(int argc, const char* const argv[]);
