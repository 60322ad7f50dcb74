/*
 * Checks file operations that report failure by returning an errno value, with 0 for success, and
 * a wrapper that makes one chosen operation fail. The first tests work on real files in temporary
 * directories. The last runs a create, write, close and rename through the wrapper, which counts
 * and logs the calls and passes the others on.
 */
#include "platform/fileops.h"

#include "testutil.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(RealFileOps, WriteReadAndFileStatus) {
    TTempDir dir;
    TRealFileOps ops;
    std::string path = dir.File("new.cfg");
    int fd = -1;
    ASSERT_EQ(ops.CreateExclusive(path, 0600, fd), 0);
    std::string big(200000, 'x'); // more than one read of the reader
    big += "\r\nend";
    ASSERT_EQ(ops.Write(fd, big.data(), big.size()), 0);
    // The mode is set on the open file because the one given at creation is cut by the umask; this
    // way 0644 can be expected exactly.
    ASSERT_EQ(ops.SetMode(fd, 0644), 0);
    ASSERT_EQ(ops.Sync(fd), 0);
    ASSERT_EQ(ops.Close(fd), 0);

    std::string content;
    TFileStat st;
    ASSERT_EQ(ops.ReadFile(path, content, st), 0);
    EXPECT_EQ(content, big);
    EXPECT_EQ(st.Mode, 0644u);
    EXPECT_EQ(st.Size, static_cast<int64_t>(big.size()));
    EXPECT_EQ(st.Uid, static_cast<uint32_t>(::geteuid()));

    // A second create of the same name fails: nothing is ever overwritten by it.
    EXPECT_EQ(ops.CreateExclusive(path, 0600, fd), EEXIST);
    EXPECT_EQ(ReadFileBytes(path), big);
}

TEST(RealFileOps, ErrorsAreErrnoValues) {
    TTempDir dir;
    TRealFileOps ops;
    // Starts with text to show that a failed read empties it instead of leaving old content
    // behind.
    std::string content = "left over";
    TFileStat st;
    EXPECT_EQ(ops.ReadFile(dir.File("none"), content, st), ENOENT);
    EXPECT_EQ(content, "");
    // A directory must give an error, not pass for an empty file.
    EXPECT_EQ(ops.ReadFile(dir.Path(), content, st), EISDIR);
    EXPECT_EQ(ops.Stat(dir.File("none"), st), ENOENT);
    std::string resolved;
    EXPECT_EQ(ops.RealPath(dir.File("none"), resolved), ENOENT);
    EXPECT_EQ(ops.Remove(dir.File("none")), ENOENT);
    EXPECT_EQ(ops.Rename(dir.File("none"), dir.File("other")), ENOENT);
    EXPECT_EQ(ops.SyncDir(dir.File("none")), ENOENT);
    EXPECT_EQ(ErrnoText(ENOENT), "No such file or directory");
}

TEST(RealFileOps, LinkRenameAndRealPath) {
    TTempDir dir;
    TRealFileOps ops;
    std::string a = dir.Write("a", "old");
    dir.Write("b", "replaced");
    ASSERT_EQ(ops.Link(a, dir.File("a.link")), 0);
    // Link refuses a name that exists, whereas Rename below replaces the file b.
    EXPECT_EQ(ops.Link(a, dir.File("a.link")), EEXIST);
    TFileStat sa, sl;
    ASSERT_EQ(ops.Stat(a, sa), 0);
    ASSERT_EQ(ops.Stat(dir.File("a.link"), sl), 0);
    EXPECT_TRUE(sa.SameFile(sl));

    ASSERT_EQ(ops.Rename(a, dir.File("b")), 0);
    EXPECT_EQ(ReadFileBytes(dir.File("b")), "old");
    EXPECT_FALSE(FileExists(a));
    ASSERT_EQ(ops.SyncDir(dir.Path()), 0);

    // The target is relative to the directory of the link. The expected path goes through RealPath
    // as well, since the temporary directory may itself lie behind a link.
    ASSERT_EQ(::symlink("b", dir.File("to-b").c_str()), 0);
    std::string resolved;
    ASSERT_EQ(ops.RealPath(dir.File("to-b"), resolved), 0);
    std::string expected;
    ASSERT_EQ(ops.RealPath(dir.File("b"), expected), 0);
    EXPECT_EQ(resolved, expected);
    EXPECT_EQ(resolved.substr(resolved.size() - 2), "/b");
}

TEST(FaultyFileOps, FailsExactlyTheChosenOperation) {
    // Results of create, write, close, rename when operation FailAt fails.
    struct TCase {
        // Counted from 1, in the order of the calls below.
        int FailAt;
        int Expected[4];
    };
    const TCase cases[] = {
        {1, {ENOSPC, -1, -1, ENOENT}}, // nothing created: nothing to write, close or move
        {2, {0, ENOSPC, 0, 0}},
        {3, {0, 0, ENOSPC, 0}},
        {4, {0, 0, 0, ENOSPC}},
    };
    TTempDir dir;
    TRealFileOps real;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.FailAt);
        TFaultyFileOps ops(real, c.FailAt, ENOSPC);
        std::string path = dir.File("f" + std::to_string(c.FailAt));
        int fd = -1;
        int results[4];
        results[0] = ops.CreateExclusive(path, 0600, fd);
        // -1 stands for a step not run, as there is no descriptor. With FailAt 1 the rename is
        // then only the second operation, so it reaches the real file system and gets ENOENT.
        results[1] = fd >= 0 ? ops.Write(fd, "abc", 3) : -1;
        results[2] = fd >= 0 ? ops.Close(fd) : -1;
        results[3] = ops.Rename(path, path + ".moved");
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(results[i], c.Expected[i]) << "operation " << i + 1;
        }
        EXPECT_TRUE(ops.Failed);
        // The log starts at 0 while FailAt starts at 1.
        EXPECT_NE(ops.Log[static_cast<size_t>(c.FailAt - 1)].find("<- fails"), std::string::npos);
        if (c.FailAt == 2) {
            EXPECT_EQ(ReadFileBytes(path + ".moved"), ""); // the failed write did nothing
        }
        if (c.FailAt == 3) {
            EXPECT_EQ(::fcntl(fd, F_GETFD), -1); // a failing close still releases the descriptor
            EXPECT_EQ(ReadFileBytes(path + ".moved"), "abc");
        }
    }
    // Without a number to fail at, the wrapper just counts.
    TFaultyFileOps counting(real);
    TFileStat st;
    EXPECT_EQ(counting.Stat(dir.Path(), st), 0);
    EXPECT_EQ(counting.Stat(dir.Path(), st), 0);
    EXPECT_EQ(counting.Count, 2);
    EXPECT_FALSE(counting.Failed);
}

} // namespace
