// A launch as data: what a program file is, the argument vector and DOS command line it gets,
// and what stops it on any host, decided before a host is asked to start it. The hosts, and
// shltool when it tells ahead whether a set's programs start, decide from the plan alone.
#pragma once

#include <string>
#include <vector>

#include "machine/program_kind.h"

/// How a launch ends when it does not start the program.
enum LaunchOutcome {
    LAUNCH_STARTS,         ///< nothing stops it: the host hands over
    LAUNCH_NOT_RUN,        ///< missing, or not a program the host's system or DOS can run
    LAUNCH_WINDOWS,        ///< a Windows program
    LAUNCH_DEVICE_NAME,    ///< a DOS program named like a DOS device, which DOS would open instead
    LAUNCH_ARGUMENT,       ///< a DOS program, and an argument its command line cannot pass unchanged
    LAUNCH_LINE_TOO_LONG,  ///< a DOS program, and arguments longer than a DOS command tail holds
    LAUNCH_NO_WAY,         ///< the host has no way to run a program of this kind
    LAUNCH_NO_EMULATOR,    ///< a DOS program, and no DOS emulator installed where the host looks
    LAUNCH_NO_DISPLAY,     ///< a DOS program, and no display for the emulator's window
    LAUNCH_EMULATOR_NOT_PUBLISHED,  ///< a DOS program, and the host was set up without its emulator
};

struct LaunchFailure {
    LaunchOutcome outcome = LAUNCH_NOT_RUN;
    std::string argument;  ///< the argument, for LAUNCH_ARGUMENT
};

struct LaunchPlan {
    std::string path;               ///< the program file, as the current directory names it
    std::vector<std::string> argv;  ///< path, then every argument
    ProgramFile file;               ///< the bytes that tell its kind
    ProgramKind kind = PROGRAM_NOT_RUNNABLE;  ///< as those bytes tell (PROGRAM_TRY_NATIVE: they do not)
    LaunchFailure dos;              ///< what stops it as a DOS program; LAUNCH_STARTS when nothing does
    std::string dosCommand;         ///< the line that runs it from C: in a DOS emulator, when nothing stops it
};

/// The plan for running the program file path (a name of the current directory) with args.
/// Every argument is in argv; only a DOS command tail has limits (no empty argument, nothing
/// its interpreter would change, DOS_TAIL_LIMIT characters), which make dos a refusal.
LaunchPlan PlanLaunch(const std::string& path, const ProgramFile& file, const std::vector<std::string>& args);

/// What a host can start.
struct LaunchHost {
    bool system = true;     ///< the system starts native programs and says when it cannot (a terminal)
    bool ownBuild = false;  ///< a program built for the host stands under the program's name (the page's)
};

/// The way a host starts a plan.
enum LaunchRoute {
    ROUTE_NONE,       ///< it does not: the decision's failure says why
    ROUTE_SYSTEM,     ///< the system runs the file
    ROUTE_OWN_BUILD,  ///< the host's own build under the name
    ROUTE_DOS,        ///< a DOS emulator runs plan.dosCommand (the host finds its emulator)
};

struct LaunchDecision {
    LaunchRoute route = ROUTE_NONE;
    LaunchFailure failure;  ///< for ROUTE_NONE
};

/// How host starts plan. systemError is 0 before the system was asked to run the file, else
/// the errno of its refusal; a host without a system refuses every file as one of no format it
/// knows (ENOEXEC), so that a file of no known format is a .COM image when it fits one.
LaunchDecision DecideLaunch(const LaunchPlan& plan, const LaunchHost& host, int systemError);
