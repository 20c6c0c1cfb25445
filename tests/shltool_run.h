// Running the built shltool as its users do, for the tool's tests.
#pragma once

#include <sys/wait.h>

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
