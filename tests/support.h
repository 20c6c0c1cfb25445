// Shared helpers for tests on the headless PC.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/headless.h"
#include "temp_dir.h"

/// The headless PC's directory, empty while the object lives and emptied again at its end.
class MemoryDir {
public:
    MemoryDir() { HeadlessClearFiles(); }
    ~MemoryDir() { HeadlessClearFiles(); }
    MemoryDir(const MemoryDir&) = delete;
    MemoryDir& operator=(const MemoryDir&) = delete;
};

/// A test on the demo set as the build assembles it in build/demo, the current directory while
/// it runs: every file of the set is in the headless PC's directory, on a fresh PC (reset again
/// afterwards, which returns the far blocks the test's loads took).
class InDemoSet : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

private:
    std::string previous_;
};

/// Puts every plain file of the disk directory dir into the headless PC's directory.
void PutDirectoryFiles(const std::string& dir);

/// Writes bytes to a file of the current directory on the disk.
void WriteFile(const std::string& name, const std::string& bytes);
/// Reads a whole file.
std::string ReadFile(const std::string& path);

/// How a headless run ended.
struct RunEnd {
    enum Kind { RETURNED, EXITED, EXECED, KEYS_EXHAUSTED } kind;
    int code = 0;       ///< the result or exit code
    HeadlessExec exec;  ///< the program that replaced the process, for EXECED
};

/// Runs fn on the headless PC and reports how it ended.
template <typename Fn>
RunEnd RunHeadless(Fn fn) {
    try {
        int code = fn();
        return RunEnd{RunEnd::RETURNED, code, {}};
    } catch (const HeadlessExit& e) {
        return RunEnd{RunEnd::EXITED, e.code, {}};
    } catch (const HeadlessExec& e) {
        return RunEnd{RunEnd::EXECED, 0, e};
    } catch (const HeadlessKeysExhausted&) {
        return RunEnd{RunEnd::KEYS_EXHAUSTED, 0, {}};
    }
}

/// Runs the shell with the arguments (argv[0] is "START").
RunEnd RunShell(const std::vector<std::string>& args);

/// A 4007-byte background: 7-byte header, then every cell the character and attribute given.
std::string MakeBackground(char fill = '\xB1', uint8_t attribute = 0x17);

/// Puts a complete raw resource set into the headless PC's directory.
void WriteResourceSet(const std::string& menu = "Menu^EP\r\n", const std::string& name = "GAME");
