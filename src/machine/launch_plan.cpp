// Planning a launch and deciding a host's way to start it, from the file's first bytes alone.
#include "machine/launch_plan.h"

#include <cerrno>

#include "machine/dos_launch.h"

namespace {

/// What stops the program from running in DOS with args.
LaunchFailure DosRefusal(const std::string& name, const std::vector<std::string>& args) {
    // No DOS command can name the file: DOS cannot run it under any name it would be given.
    if (!IsDosCommandName(name)) return {LAUNCH_NOT_RUN, {}};
    // DOS would open the device and hang or do nothing, after the shell is gone and can no
    // longer say why.
    if (IsDosDeviceName(name)) return {LAUNCH_DEVICE_NAME, {}};
    if (int unpassable = DosUnpassableArgument(args); unpassable >= 0)
        return {LAUNCH_ARGUMENT, args[static_cast<size_t>(unpassable)]};
    if (!DosTailFits(args)) return {LAUNCH_LINE_TOO_LONG, {}};
    return {LAUNCH_STARTS, {}};
}

LaunchDecision Fails(LaunchFailure failure) { return {ROUTE_NONE, std::move(failure)}; }

}  // namespace

LaunchPlan PlanLaunch(const std::string& path, const ProgramFile& file, const std::vector<std::string>& args) {
    LaunchPlan plan;
    plan.path = path;
    plan.argv.push_back(path);
    plan.argv.insert(plan.argv.end(), args.begin(), args.end());
    plan.file = file;
    plan.kind = ClassifyProgram(file, 0);
    plan.dos = DosRefusal(path, args);
    if (plan.dos.outcome == LAUNCH_STARTS) plan.dosCommand = DosCommandLine(path, args);
    return plan;
}

LaunchDecision DecideLaunch(const LaunchPlan& plan, const LaunchHost& host, int systemError) {
    // A build of the host's own wins over whatever the file itself is, as the system's own
    // format would on a terminal.
    if (host.ownBuild) return {ROUTE_OWN_BUILD, {}};
    if (host.system && systemError == 0 && (plan.kind == PROGRAM_NATIVE || plan.kind == PROGRAM_TRY_NATIVE))
        return {ROUTE_SYSTEM, {}};
    switch (ClassifyProgram(plan.file, host.system ? systemError : ENOEXEC)) {
    case PROGRAM_WINDOWS:
        return Fails({LAUNCH_WINDOWS, {}});
    case PROGRAM_DOS:
        if (plan.dos.outcome != LAUNCH_STARTS) return Fails(plan.dos);
        return {ROUTE_DOS, {}};
    case PROGRAM_NATIVE:
    case PROGRAM_TRY_NATIVE:
    case PROGRAM_NOT_RUNNABLE:
        break;
    }
    // The system has refused it already; a host without one has no way to run it at all.
    return Fails({host.system ? LAUNCH_NOT_RUN : LAUNCH_NO_WAY, {}});
}
