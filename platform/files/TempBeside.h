// The temporary file a writer fills beside the file it replaces, named ".~sv" and six
// random letters (a short name of its own, so that every name the folder allows for the
// target can be written), and the clean-up of such files that an interrupted write left.
// A writer holds an exclusive lock on its temporary file until it is renamed or removed;
// a file of the pattern that nobody holds and that has not been written for a minute is
// left over and goes at the next write into that folder.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <random>
#include <string>
#include <string_view>

namespace files {

inline constexpr std::string_view kTempPrefix = ".~sv";
inline constexpr int kTempLetters = 6;
inline constexpr std::time_t kStaleSeconds = 60;

inline bool IsTempName(std::string_view name) {
    if (name.size() != kTempPrefix.size() + kTempLetters || !name.starts_with(kTempPrefix)) return false;
    for (char c : name.substr(kTempPrefix.size())) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letter) return false;
    }
    return true;
}

// The folder part of a path with its slash ("" for a bare name).
inline std::string FolderPrefixOf(const std::string& target) {
    const size_t slash = target.rfind('/');
    return slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
}

// Removes the left-over temporary files in the folder (given with its trailing slash, or
// empty for the current folder). Failures are ignored: the write goes on either way.
inline void RemoveStaleTemps(const std::string& folderPrefix) {
    const std::string folder = folderPrefix.empty() ? std::string(".") : folderPrefix;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsTempName(entry->d_name)) continue;
        const std::string path = folderPrefix + entry->d_name;
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (now - info.st_mtime < kStaleSeconds) continue;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        // A writer still at work holds the lock.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(path.c_str());
        ::close(fd);
    }
    ::closedir(dir);
}

// Creates a new temporary file beside target, locked for the writer; its descriptor, or
// -1 with errno set.
inline int CreateTempBeside(const std::string& target, mode_t mode, std::string& tempPath) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const std::string folder = FolderPrefixOf(target);
    RemoveStaleTemps(folder);
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = folder + std::string(kTempPrefix);
        for (int i = 0; i < kTempLetters; ++i) tempPath += kLetters[random() % (sizeof kLetters - 1)];
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            const int locked = ::flock(fd, LOCK_EX | LOCK_NB);
            (void)locked;  // a folder whose files cannot be locked still takes the write
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace files
