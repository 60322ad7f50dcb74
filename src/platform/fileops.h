// The file-operation seam: every file operation of reading and saving a configuration set goes
// through one TFileOps, so a test can make any single operation fail and check what is left.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What a save needs to know of a file: its identity, permissions, owner and last change.
struct TFileStat {
    uint64_t Dev = 0;
    uint64_t Ino = 0;
    uint32_t Mode = 0; // permission bits (07777)
    uint32_t Uid = 0;
    uint32_t Gid = 0;
    int64_t Size = 0;
    int64_t MtimeSec = 0;
    int64_t MtimeNsec = 0;

    bool SameFile(const TFileStat& o) const { return Dev == o.Dev && Ino == o.Ino; }
    // Same file, same size, same last change: nobody wrote to it in between.
    bool Unchanged(const TFileStat& o) const {
        return SameFile(o) && Size == o.Size && MtimeSec == o.MtimeSec && MtimeNsec == o.MtimeNsec;
    }
};

// Every operation returns 0 on success or an errno value; none throws.
class TFileOps {
public:
    virtual ~TFileOps() = default;

    // The whole content of a regular file, and its status taken on the open file.
    virtual int ReadFile(const std::string& path, std::string& content, TFileStat& st) = 0;
    // Status of path, following symbolic links.
    virtual int Stat(const std::string& path, TFileStat& st) = 0;
    // The absolute path with every symbolic link resolved (the file must exist).
    virtual int RealPath(const std::string& path, std::string& resolved) = 0;
    // Creates a new file for writing; fails with EEXIST when path exists (O_CREAT | O_EXCL).
    virtual int CreateExclusive(const std::string& path, uint32_t mode, int& fd) = 0;
    // Writes all of data (partial writes and interruptions are retried).
    virtual int Write(int fd, const char* data, size_t size) = 0;
    virtual int SetOwner(int fd, uint32_t uid, uint32_t gid) = 0;
    virtual int SetMode(int fd, uint32_t mode) = 0;
    // Flushes the file to the disk (fsync).
    virtual int Sync(int fd) = 0;
    // Closes fd; the descriptor is released even when an error is reported.
    virtual int Close(int fd) = 0;
    // A hard link named to for the file from.
    virtual int Link(const std::string& from, const std::string& to) = 0;
    // Renames from to to, replacing to atomically.
    virtual int Rename(const std::string& from, const std::string& to) = 0;
    virtual int Remove(const std::string& path) = 0;
    // Flushes a folder's entries to the disk (after a rename or link in it).
    virtual int SyncDir(const std::string& dir) = 0;
};

// The real file system (POSIX).
class TRealFileOps : public TFileOps {
public:
    int ReadFile(const std::string& path, std::string& content, TFileStat& st) override;
    int Stat(const std::string& path, TFileStat& st) override;
    int RealPath(const std::string& path, std::string& resolved) override;
    int CreateExclusive(const std::string& path, uint32_t mode, int& fd) override;
    int Write(int fd, const char* data, size_t size) override;
    int SetOwner(int fd, uint32_t uid, uint32_t gid) override;
    int SetMode(int fd, uint32_t mode) override;
    int Sync(int fd) override;
    int Close(int fd) override;
    int Link(const std::string& from, const std::string& to) override;
    int Rename(const std::string& from, const std::string& to) override;
    int Remove(const std::string& path) override;
    int SyncDir(const std::string& dir) override;

    // A file read in parts, as the configuration reader reads on the real file system: opens
    // a file for reading (EISDIR for a folder) with its status taken on the open file; each
    // ReadSome reads at most size bytes (got 0 at the end, an interruption retried); Close
    // releases it.
    int OpenForReading(const std::string& path, int& fd, TFileStat& st);
    int ReadSome(int fd, char* data, size_t size, size_t& got);
};

// Passes every operation to Inner, counting them, and makes operation number FailAt (1-based)
// fail with Errno instead. FailAt 0 fails nothing: run a save once so to learn Count, then
// once for every FailAt from 1 to Count. A failing Close still releases the descriptor; every
// other failing operation does nothing. Log names every operation in order ("Rename a -> b").
class TFaultyFileOps : public TFileOps {
public:
    explicit TFaultyFileOps(TFileOps& inner, int failAt = 0, int errnoValue = EIO)
        : Inner(inner), FailAt(failAt), Errno(errnoValue) {}

    int ReadFile(const std::string& path, std::string& content, TFileStat& st) override;
    int Stat(const std::string& path, TFileStat& st) override;
    int RealPath(const std::string& path, std::string& resolved) override;
    int CreateExclusive(const std::string& path, uint32_t mode, int& fd) override;
    int Write(int fd, const char* data, size_t size) override;
    int SetOwner(int fd, uint32_t uid, uint32_t gid) override;
    int SetMode(int fd, uint32_t mode) override;
    int Sync(int fd) override;
    int Close(int fd) override;
    int Link(const std::string& from, const std::string& to) override;
    int Rename(const std::string& from, const std::string& to) override;
    int Remove(const std::string& path) override;
    int SyncDir(const std::string& dir) override;

    TFileOps& Inner;
    int FailAt;
    int Errno;
    int Count = 0;       // operations seen so far
    bool Failed = false; // the chosen operation has been made to fail
    std::vector<std::string> Log;

private:
    // Counts and logs one operation; true when this one is to fail.
    bool Next(std::string what);
};

// "No such file or directory" for an errno value.
std::string ErrnoText(int errnoValue);

// Why fileName cannot be opened for reading (the system's reason, "is a folder" for a folder);
// empty when it can.
std::string OpenProblem(const std::string& fileName);
