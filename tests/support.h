// Shared helpers for tests on the headless PC.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/headless.h"

/// A fresh temporary directory that is the current directory while the object lives.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string previous_;
};

/// A test that runs inside build/demo, where the shell is meant to run, on a fresh headless PC
/// (reset again afterwards, which returns the far blocks the test's loads took).
class InDemoSet : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

private:
    std::string previous_;
};

/// Writes bytes to a file of the current directory.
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

/// Writes a complete raw resource set into the current directory.
void WriteResourceSet(const std::string& menu = "Menu^EP\r\n", const std::string& name = "GAME");
