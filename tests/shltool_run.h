// Running the built shltool as its users do, for the tool's tests.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support.h"

/// How one run of shltool ended.
struct ToolRun {
    int status;       ///< exit code, -1 when it did not exit normally
    std::string out;  ///< standard output
    std::string err;  ///< standard error
};

/// Runs build/shltool with args (shell words) in the current directory; env is put before the
/// command (VAR=value ...).
inline ToolRun Shltool(const std::string& args, const std::string& env = "") {
    std::string command =
        env + " " + std::string(TEXTSHELL_BINARY_DIR) + "/shltool " + args + " >tool.out 2>tool.err";
    int raw = std::system(command.c_str());
    ToolRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile("tool.out"), ReadFile("tool.err")};
    std::remove("tool.out");
    std::remove("tool.err");
    return run;
}

/// Runs a copy of shltool, placed in the current directory (a temporary one), as a user
/// without the tests' rights: as the test's own user when that is not root; root (as on CI)
/// gives its rights up to "nobody" with setpriv. The current directory is opened to all.
inline ToolRun ShltoolAsAnotherUser(const std::string& args) {
    std::string copy = "cp " + std::string(TEXTSHELL_BINARY_DIR) + "/shltool ./shltool.copy && chmod 755 . shltool.copy";
    if (std::system(copy.c_str()) != 0) return ToolRun{-1, "", "cannot copy shltool"};
    std::string user = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    int raw = std::system((user + "./shltool.copy " + args + " >tool.out 2>tool.err").c_str());
    ToolRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile("tool.out"), ReadFile("tool.err")};
    std::remove("tool.out");
    std::remove("tool.err");
    std::remove("shltool.copy");
    return run;
}
