// Following symbolic links by hand, to the end of a chain whose last file may not exist yet.
#include "machine/terminal/file_links.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

bool FollowLinks(const std::string& path, std::string& target) {
    target = path;
    for (int links = 0; links <= MAX_SYMBOLIC_LINKS; ++links) {
        struct stat st;
        if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 0) + 256, '\0');
        ssize_t n = readlink(target.c_str(), link.data(), link.size());
        if (n < 0) return false;
        link.resize(static_cast<size_t>(n));
        // A relative link is read from the directory that holds it.
        const size_t slash = target.find_last_of('/');
        target = (!link.empty() && link[0] == '/') || slash == std::string::npos ? link : target.substr(0, slash + 1) + link;
    }
    errno = ELOOP;
    return false;
}
