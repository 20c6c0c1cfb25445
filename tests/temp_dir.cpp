/*
 * Makes a unique directory with mkdtemp and makes it current; on destruction it returns to the
 * previous directory and removes the whole tree.
 */
#include "temp_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

TempDir::TempDir() {
    char pattern[] = "/tmp/textshell-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) std::abort();
    path_ = made;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(path_);
}
