// Publishing a folder through a new folder beside it, renamed into place once complete.
#include "publish_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "output_file.h"

namespace fs = std::filesystem;

namespace {

/// The new folder's name beside the old: hidden, and telling whose it is.
constexpr char STAGING_MARK[] = ".shltool-";

std::string Why(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

/// The names in folder, without "." and "..".
bool Entries(const std::string& folder, std::vector<std::string>& names, int& error) {
    std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(folder.c_str()), closedir);
    if (!listing) {
        error = errno;
        return false;
    }
    errno = 0;
    while (dirent* entry = readdir(listing.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
        errno = 0;
    }
    error = errno;
    return error == 0;
}

/// Carries the entries of the old folder that the new one lacks into it, the same file by a
/// hard link, a link as a link, a folder entry by entry; folders both have are merged.
bool KeepOld(const std::string& old, const std::string& fresh, const std::string& shown, std::string& error) {
    std::vector<std::string> names;
    int code = 0;
    if (!Entries(old, names, code)) {
        error = Why("cannot list " + shown, code);
        return false;
    }
    for (const auto& name : names) {
        const std::string from = old + "/" + name, to = fresh + "/" + name, what = shown + "/" + name;
        struct stat was, now;
        if (lstat(from.c_str(), &was) != 0) {
            error = Why("cannot keep " + what, errno);
            return false;
        }
        if (lstat(to.c_str(), &now) == 0) {
            // Replaced, unless both are folders: then the old one's other entries stay.
            if (S_ISDIR(was.st_mode) && S_ISDIR(now.st_mode) && !KeepOld(from, to, what, error)) return false;
            continue;
        }
        bool kept = false;
        if (S_ISDIR(was.st_mode)) {
            kept = mkdir(to.c_str(), 0700) == 0 && KeepOld(from, to, what, error) &&
                   chmod(to.c_str(), was.st_mode & 07777) == 0;
            if (!error.empty()) return false;
        } else if (S_ISLNK(was.st_mode)) {
            std::vector<char> link(static_cast<size_t>(was.st_size > 0 ? was.st_size : PATH_MAX) + 1);
            const ssize_t n = readlink(from.c_str(), link.data(), link.size());
            kept = n >= 0 && static_cast<size_t>(n) < link.size() &&
                   symlink(std::string(link.data(), static_cast<size_t>(n)).c_str(), to.c_str()) == 0;
        } else if (S_ISREG(was.st_mode)) {
            kept = link(from.c_str(), to.c_str()) == 0;
        } else {
            error = what + ": a device, FIFO or socket, which cannot be kept in the new site: remove it, or "
                           "publish into another folder";
            return false;
        }
        if (!kept) {
            error = Why("cannot keep " + what + " in the new site", errno);
            return false;
        }
    }
    return true;
}

/// Syncs the folder that holds path, so that a rename in it is on the disk. A file system
/// that cannot sync a folder (EINVAL) keeps it as well as it can.
bool SyncParent(const std::string& path) {
    const std::string parent = fs::path(path).parent_path().string();
    const int fd = open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = fsync(fd) == 0 || errno == EINVAL;
    close(fd);
    return ok;
}

}  // namespace

bool PublishBegin(const std::string& out, bool keepOld, PublishDir& dir, std::string& error) {
    dir = PublishDir{};
    dir.out = out;
    dir.keepOld = keepOld;
    std::error_code code;
    struct stat st;
    if (lstat(out.c_str(), &st) == 0) {
        // A link named as the folder is the user's choice of where the site goes.
        char* real = realpath(out.c_str(), nullptr);
        if (real == nullptr) {
            error = Why("cannot publish into " + out, errno);
            return false;
        }
        dir.target = real;
        std::free(real);
        if (stat(dir.target.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            error = out + " is not a directory";
            return false;
        }
    } else if (errno != ENOENT) {
        error = Why("cannot publish into " + out, errno);
        return false;
    } else {
        dir.target = fs::absolute(out, code).lexically_normal().string();
        while (dir.target.size() > 1 && dir.target.back() == '/')
            dir.target.pop_back();
        fs::create_directories(fs::path(dir.target).parent_path(), code);
        if (code) {
            error = "cannot make " + fs::path(dir.target).parent_path().string() + ": " + code.message();
            return false;
        }
    }
    const fs::path target(dir.target);
    std::string pattern =
        (target.parent_path() / ("." + target.filename().string() + STAGING_MARK + "XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) {
        error =
            Why("cannot make a folder beside " + out + " to publish into (in " + target.parent_path().string() + ")",
                errno);
        return false;
    }
    dir.staging = pattern;
    return true;
}

bool PublishFolder(PublishDir& dir, const std::string& relative, std::string& error) {
    if (mkdir((dir.staging + "/" + relative).c_str(), PUBLISHED_FOLDER_MODE) != 0 ||
        chmod((dir.staging + "/" + relative).c_str(), PUBLISHED_FOLDER_MODE) != 0) {
        error = Why("cannot make " + dir.out + "/" + relative, errno);
        return false;
    }
    return true;
}

namespace {

/// Makes the new file relative and writes to it what fill writes, then closes it.
template <typename Fill>
bool WriteNew(PublishDir& dir, const std::string& relative, Fill fill, std::string& error) {
    const std::string path = dir.staging + "/" + relative;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 || fchmod(fd, PUBLISHED_FILE_MODE) != 0) {
        error = Why("cannot write " + dir.out + "/" + relative, errno);
        if (fd >= 0) close(fd);
        return false;
    }
    bool ok = fill(fd);
    if (close(fd) != 0 && ok) {
        ok = false;
        error = Why("cannot write " + dir.out + "/" + relative, errno);
    }
    return ok;
}

}  // namespace

bool PublishFile(PublishDir& dir, const std::string& relative, const std::string& bytes, std::string& error) {
    return WriteNew(
        dir, relative,
        [&](int fd) {
            if (WriteEveryByte(SYSTEM_DISK, fd, bytes)) return true;
            error = Why("cannot write " + dir.out + "/" + relative, errno);
            return false;
        },
        error);
}

bool PublishCopy(PublishDir& dir, const std::string& relative, int from, const std::string& fromName,
                 std::string& error) {
    return WriteNew(
        dir, relative,
        [&](int fd) {
            std::string piece(1 << 16, '\0');
            for (;;) {
                const ssize_t n = read(from, piece.data(), piece.size());
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) {
                    error = Why("cannot read " + fromName, errno);
                    return false;
                }
                if (n == 0) return true;
                if (!WriteEveryByte(SYSTEM_DISK, fd, piece.substr(0, static_cast<size_t>(n)))) {
                    error = Why("cannot write " + dir.out + "/" + relative, errno);
                    return false;
                }
            }
        },
        error);
}

bool PublishCommit(PublishDir& dir, std::string& error) {
    struct stat before;
    const bool replaces = stat(dir.target.c_str(), &before) == 0;
    if (replaces && dir.keepOld && !KeepOld(dir.target, dir.staging, dir.out, error)) return false;
    if (chmod(dir.staging.c_str(), replaces ? before.st_mode & 07777 : PUBLISHED_FOLDER_MODE) != 0) {
        error = Why("cannot give " + dir.out + " its permissions", errno);
        return false;
    }
    // One sync of the whole file system instead of one per file: only after it is every byte
    // on the disk, and only then may the new folder take the old one's place.
    const int fd = open(dir.staging.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = fd >= 0 && syncfs(fd) == 0;
    const int code = errno;
    if (fd >= 0) close(fd);
    if (!synced) {
        error = Why("cannot sync " + dir.out + " to the disk", code);
        return false;
    }
    // An empty folder (or none) is replaced by the rename itself; a full one, kept from, is
    // exchanged with the new folder, then removed under the new folder's old name.
    std::string old;
    if (rename(dir.staging.c_str(), dir.target.c_str()) != 0) {
        if ((errno != ENOTEMPTY && errno != EEXIST) || !dir.keepOld) {
            error = errno == ENOTEMPTY || errno == EEXIST ? dir.out + " is no longer empty: nothing published"
                                                          : Why("cannot put the new " + dir.out + " in place", errno);
            return false;
        }
        old = dir.staging;
        if (renameat2(AT_FDCWD, dir.staging.c_str(), AT_FDCWD, dir.target.c_str(), RENAME_EXCHANGE) != 0) {
            // A file system without the exchange: the old folder steps aside for a moment.
            old = dir.staging + "-old";
            if (rename(dir.target.c_str(), old.c_str()) != 0) {
                error = Why("cannot put the new " + dir.out + " in place", errno);
                return false;
            }
            if (rename(dir.staging.c_str(), dir.target.c_str()) != 0) {
                error = Why("cannot put the new " + dir.out + " in place", errno);
                rename(old.c_str(), dir.target.c_str());
                return false;
            }
        }
    }
    dir.committed = true;
    const bool placed = SyncParent(dir.target);
    const int syncError = errno;
    // Removed once the new site is on the disk, and not synced: its removal need not outlast
    // a power cut, and syncing it costs more than all the rest (a journal of every file).
    if (!old.empty()) {
        std::error_code removed;
        fs::remove_all(old, removed);
        if (removed)
            std::fprintf(stderr, "shltool: note: the old %s is left in %s: %s\n", dir.out.c_str(), old.c_str(),
                         removed.message().c_str());
    }
    if (!placed) {
        error = Why("cannot sync the folder that holds " + dir.out + ", so the new site may not outlast a power cut",
                    syncError);
        return false;
    }
    return true;
}

void PublishAbandon(PublishDir& dir) {
    if (dir.committed || dir.staging.empty()) return;
    std::error_code code;
    fs::remove_all(dir.staging, code);
    dir.staging.clear();
}
