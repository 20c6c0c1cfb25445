#include "game/launch.h"

#include <cstring>

LaunchCheck CheckLaunch(int argc, const char* const argv[], const char* token) {
    // The shell always puts the pair last, after the user's own arguments; a command line too
    // long for DOS loses them, and then the game must refuse, as it would when typed by hand.
    if (argc < 2 || argv[argc - 1] == nullptr || std::strcmp(argv[argc - 1], "/NODR") != 0)
        return LAUNCH_NO_NODR;
    if (argc < 3 || argv[argc - 2] == nullptr || std::strcmp(argv[argc - 2], token) != 0)
        return LAUNCH_NO_TOKEN;
    return LAUNCH_OK;
}

const char* LaunchProblem(LaunchCheck check) {
    switch (check) {
    case LAUNCH_OK:
        return "";
    case LAUNCH_NO_NODR:
        return "the /NODR switch is missing";
    case LAUNCH_NO_TOKEN:
        return "the launch token is missing";
    }
    return "";
}
