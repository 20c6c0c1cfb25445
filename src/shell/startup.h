// Program entry: the command line, the title screen and the loading of the resource set.
#pragma once

/// Program entry: /VER and /? print and return 0; anything else runs the shell, which ends
/// only by ShellError or by replacing the process.
int ShellMain(int argc, const char* const argv[]);
