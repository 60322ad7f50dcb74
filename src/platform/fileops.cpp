/*
 * Wraps POSIX file calls in functions that return 0 or an errno value and hand their results back
 * through reference parameters. The real class repeats its open, read, write and fsync calls when
 * a signal interrupts them, and builds ReadFile from OpenForReading and ReadSome. The faulty class
 * sends each call through Next, which counts and logs it and decides whether the caller gets the
 * chosen error or the result of Inner. A descriptor handed out by OpenForReading or
 * CreateExclusive belongs to the caller until it is passed to Close.
 */
#include "platform/fileops.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

void FromStat(const struct stat& s, TFileStat& st) {
    st.Dev = static_cast<uint64_t>(s.st_dev);
    st.Ino = static_cast<uint64_t>(s.st_ino);
    // Drops the file type bits: a regular file's 0100644 becomes 0644, which SetMode can take as
    // it is.
    st.Mode = static_cast<uint32_t>(s.st_mode & 07777);
    st.Uid = static_cast<uint32_t>(s.st_uid);
    st.Gid = static_cast<uint32_t>(s.st_gid);
    st.Size = static_cast<int64_t>(s.st_size);
#if defined(__APPLE__)
    st.MtimeSec = static_cast<int64_t>(s.st_mtimespec.tv_sec);
    st.MtimeNsec = static_cast<int64_t>(s.st_mtimespec.tv_nsec);
#else
    st.MtimeSec = static_cast<int64_t>(s.st_mtim.tv_sec);
    st.MtimeNsec = static_cast<int64_t>(s.st_mtim.tv_nsec);
#endif
}

} // namespace

std::string ErrnoText(int errnoValue) {
    // The system's text through strerror_r: safe on any thread.
    return std::generic_category().message(errnoValue);
}

int TRealFileOps::OpenForReading(const std::string& path, int& fd, TFileStat& st) {
    do {
        // O_CLOEXEC keeps the descriptor out of programs the process starts later.
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return errno;
    }
    struct stat s;
    if (::fstat(fd, &s) != 0) {
        // Saved first, because close may overwrite errno.
        int e = errno;
        ::close(fd);
        fd = -1;
        return e;
    }
    // A read-only open succeeds on a folder and only a later read would fail, so the folder is
    // turned away here.
    if (S_ISDIR(s.st_mode)) {
        ::close(fd);
        fd = -1;
        return EISDIR;
    }
    FromStat(s, st);
    return 0;
}

int TRealFileOps::ReadSome(int fd, char* data, size_t size, size_t& got) {
    got = 0;
    for (;;) {
        // A result of 0 means the end of the file, but a size of 0 gives the same, so callers must
        // offer room for at least one byte.
        ssize_t n = ::read(fd, data, size);
        if (n >= 0) {
            got = static_cast<size_t>(n);
            return 0;
        }
        if (errno != EINTR) {
            return errno;
        }
    }
}

int TRealFileOps::ReadFile(const std::string& path, std::string& content, TFileStat& st) {
    content.clear();
    int fd;
    // On failure OpenForReading has already closed what it opened, so there is nothing to release
    // here.
    int e = OpenForReading(path, fd, st);
    if (e != 0) {
        return e;
    }
    // Read to the end whatever the size said: the file may grow while it is read.
    size_t size = 0;
    // The extra byte leaves room for the read that finds the end. A 10-byte file gets an 11-byte
    // buffer: the first read can bring all 10, the next asks for 1 and gets 0, and the buffer
    // never has to double. A reported size of 0 starts with 4096 bytes.
    content.resize(st.Size > 0 ? static_cast<size_t>(st.Size) + 1 : 4096);
    for (;;) {
        // A full buffer must grow before the next read: asking for 0 bytes would return 0 and pass
        // for the end of the file.
        if (size == content.size()) {
            content.resize(content.size() * 2);
        }
        size_t n = 0;
        e = ReadSome(fd, &content[size], content.size() - size, n);
        if (e != 0) {
            ::close(fd);
            content.clear();
            return e;
        }
        if (n == 0) {
            break;
        }
        size += n;
    }
    content.resize(size);
    ::close(fd);
    return 0;
}

int TRealFileOps::Stat(const std::string& path, TFileStat& st) {
    struct stat s;
    if (::stat(path.c_str(), &s) != 0) {
        return errno;
    }
    FromStat(s, st);
    return 0;
}

int TRealFileOps::RealPath(const std::string& path, std::string& resolved) {
    // With a null buffer realpath allocates the result itself, which is why it is freed below.
    char* r = ::realpath(path.c_str(), nullptr);
    if (!r) {
        return errno;
    }
    resolved = r;
    std::free(r);
    return 0;
}

int TRealFileOps::CreateExclusive(const std::string& path, uint32_t mode, int& fd) {
    do {
        // The process's umask can take bits away from mode here; SetMode on the open descriptor is
        // not subject to it.
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    static_cast<mode_t>(mode));
    } while (fd < 0 && errno == EINTR);
    return fd < 0 ? errno : 0;
}

int TRealFileOps::Write(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        // No progress on a non-empty request would keep this loop running forever, so it is
        // reported as an error.
        if (n == 0) {
            return EIO;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return 0;
}

// A change of owner can clear the set-user-ID and set-group-ID bits, so a caller who wants them
// kept calls SetMode afterwards.
int TRealFileOps::SetOwner(int fd, uint32_t uid, uint32_t gid) {
    return ::fchown(fd, static_cast<uid_t>(uid), static_cast<gid_t>(gid)) == 0 ? 0 : errno;
}

int TRealFileOps::SetMode(int fd, uint32_t mode) {
    return ::fchmod(fd, static_cast<mode_t>(mode)) == 0 ? 0 : errno;
}

int TRealFileOps::Sync(int fd) {
    int r;
    do {
        r = ::fsync(fd);
    } while (r != 0 && errno == EINTR);
    return r == 0 ? 0 : errno;
}

int TRealFileOps::Close(int fd) {
    // No retry on EINTR: the descriptor is gone either way on Linux.
    return ::close(fd) == 0 ? 0 : errno;
}

// Unlike Rename, this fails with EEXIST when the target name is taken, and leaves that file alone.
int TRealFileOps::Link(const std::string& from, const std::string& to) {
    return ::link(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int TRealFileOps::Rename(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int TRealFileOps::Remove(const std::string& path) {
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

int TRealFileOps::SyncDir(const std::string& dir) {
    int fd;
    do {
        // An empty name stands for the current folder.
        fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return errno;
    }
    int r;
    do {
        r = ::fsync(fd);
    } while (r != 0 && errno == EINTR);
    int e = r == 0 ? 0 : errno;
    // Some file systems cannot flush a folder; the rename itself has happened then.
    if (e == EINVAL || e == ENOTSUP) {
        e = 0;
    }
    ::close(fd);
    return e;
}

// Count rises before the comparison, so the first operation is number 1 and a FailAt of 0 matches
// none. With FailAt 2, the first operation passes, the second is logged with the mark and fails,
// and the third passes again.
bool TFaultyFileOps::Next(std::string what) {
    ++Count;
    bool fail = Count == FailAt;
    if (fail) {
        Failed = true;
        what += "  <- fails";
    }
    Log.push_back(std::move(what));
    return fail;
}

int TFaultyFileOps::ReadFile(const std::string& path, std::string& content, TFileStat& st) {
    return Next("ReadFile " + path) ? Errno : Inner.ReadFile(path, content, st);
}

int TFaultyFileOps::Stat(const std::string& path, TFileStat& st) {
    return Next("Stat " + path) ? Errno : Inner.Stat(path, st);
}

int TFaultyFileOps::RealPath(const std::string& path, std::string& resolved) {
    return Next("RealPath " + path) ? Errno : Inner.RealPath(path, resolved);
}

int TFaultyFileOps::CreateExclusive(const std::string& path, uint32_t mode, int& fd) {
    if (Next("CreateExclusive " + path)) {
        // Leaves the same -1 that a failed open would.
        fd = -1;
        return Errno;
    }
    return Inner.CreateExclusive(path, mode, fd);
}

int TFaultyFileOps::Write(int fd, const char* data, size_t size) {
    return Next("Write " + std::to_string(size) + " bytes") ? Errno : Inner.Write(fd, data, size);
}

int TFaultyFileOps::SetOwner(int fd, uint32_t uid, uint32_t gid) {
    return Next("SetOwner") ? Errno : Inner.SetOwner(fd, uid, gid);
}

int TFaultyFileOps::SetMode(int fd, uint32_t mode) {
    return Next("SetMode") ? Errno : Inner.SetMode(fd, mode);
}

int TFaultyFileOps::Sync(int fd) {
    return Next("Sync") ? Errno : Inner.Sync(fd);
}

int TFaultyFileOps::Close(int fd) {
    if (Next("Close")) {
        // The real close still happens, or the descriptor would leak; its own result gives way to
        // Errno.
        Inner.Close(fd);
        return Errno;
    }
    return Inner.Close(fd);
}

int TFaultyFileOps::Link(const std::string& from, const std::string& to) {
    return Next("Link " + from + " -> " + to) ? Errno : Inner.Link(from, to);
}

int TFaultyFileOps::Rename(const std::string& from, const std::string& to) {
    return Next("Rename " + from + " -> " + to) ? Errno : Inner.Rename(from, to);
}

int TFaultyFileOps::Remove(const std::string& path) {
    return Next("Remove " + path) ? Errno : Inner.Remove(path);
}

int TFaultyFileOps::SyncDir(const std::string& dir) {
    return Next("SyncDir " + dir) ? Errno : Inner.SyncDir(dir);
}

std::string OpenProblem(const std::string& fileName) {
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return ErrnoText(errno);
    }
    struct stat st {};
    // Opening a folder for reading succeeds, so it has to be recognised by its type. If fstat
    // itself fails, no problem is reported.
    const bool folder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    ::close(fd);
    return folder ? "it is a folder" : std::string();
}
