// A temporary directory on the disk for tests that need real files.
#pragma once

#include <string>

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
