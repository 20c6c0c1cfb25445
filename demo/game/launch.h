// The check that the game was started by the shell, and not typed in by hand.
#pragma once

/// How the launch check ended.
enum LaunchCheck {
    LAUNCH_OK,        ///< the last two arguments are the launch token and "/NODR"
    LAUNCH_NO_NODR,   ///< the last argument is not "/NODR"
    LAUNCH_NO_TOKEN,  ///< "/NODR" is last, but the argument before it is not the launch token
};

/// Checks the game's argument vector (argc entries, argv[0] the program) against the shell's
/// launch: the user's arguments, then token, then "/NODR", both compared exactly. Pure.
LaunchCheck CheckLaunch(int argc, const char* const argv[], const char* token);

/// The user-facing reason for a failed check ("" for LAUNCH_OK).
const char* LaunchProblem(LaunchCheck check);
