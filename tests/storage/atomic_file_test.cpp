// Atomic whole-file writes: a failed write never damages the file it was meant to replace.
#include "platform/storage/atomic_file.h"

#include "platform/core/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "support/test_world.h"

namespace {
// Names come in no particular order, so a caller that expects more than one sorts them first.
// Names with a leading dot are listed too, which is how a leftover temporary file would show.
std::vector<std::string> FolderContent(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    return names;
}

// Caps the size of files this process may write, so the next large write fails with EFBIG the
// way a full disk would; root ignores folder permissions but not this.
class FileSizeCap {
  public:
    explicit FileSizeCap(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // By default this signal ends the process when the limit is hit. Ignoring it, before the
        // limit is lowered, makes the write return an error instead.
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit capped = saved_;
        // Only the soft limit changes; an ordinary process could not raise a lowered hard limit
        // again.
        capped.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &capped);
    }
    ~FileSizeCap() {
        // The limit goes back first, so the signal is still ignored as long as the cap is in
        // force.
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, oldHandler_);
    }

  private:
    rlimit saved_{};
    sighandler_t oldHandler_;
};

TEST(AtomicFile, ReplacesTheContentAndLeavesNoTemporaryFiles) {
    TempDir dir;
    const std::string path = dir / "Quillmoor.Data";
    // The length is explicit because the text holds a zero byte: 5 + 1 + 4 + 1 + 6 = 17. Without
    // it the string would end after "first".
    const std::string first("first\0with\xff bytes", 17);
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(path, first, &error)) << error;
    EXPECT_EQ(ReadFileLimited(path, 1 << 20, &error), first);

    // The new content is shorter than the old, so any bytes left from the 17 before it would show
    // in the read.
    ASSERT_TRUE(WriteFileAtomically(path, "second", &error)) << error;
    EXPECT_EQ(ReadFileLimited(path, 1 << 20, &error), "second");
    EXPECT_EQ(FolderContent(dir.path()), std::vector<std::string>{"Quillmoor.Data"});
}

TEST(AtomicFile, AFailedWriteKeepsTheOldFile) {
    TempDir dir;
    const std::string path = dir / "Quillmoor.Data";
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(path, "old", &error)) << error;

    bool written;
    {
        // The cap holds for the whole process, including the test's own output to a file, so it is
        // lifted before anything is checked. With 4096 bytes against a limit of 16, the write can
        // fail after part of the data has gone out.
        FileSizeCap cap(16);
        written = WriteFileAtomically(path, std::string(4096, 'n'), &error);
    }
    EXPECT_FALSE(written);
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_EQ(ReadFileLimited(path, 1 << 20, &error), "old");
    // The failed write also has to clear away its own partial file.
    EXPECT_EQ(FolderContent(dir.path()), std::vector<std::string>{"Quillmoor.Data"});
}

TEST(AtomicFile, MissingFoldersAndFilesAreReportedByName) {
    TempDir dir;
    const std::string missing = dir / "no/such/folder";
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(missing + "/file", "x", &error));
    EXPECT_NE(error.find(missing), std::string::npos) << error;

    // The text is emptied between calls so that an earlier message cannot satisfy a later check.
    error.clear();
    EXPECT_EQ(ReadFileLimited(dir / "absent", 1 << 20, &error), std::nullopt);
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;

    error.clear();
    EXPECT_EQ(ReadFileLimited(dir.path(), 1 << 20, &error),
              std::nullopt);  // a folder is not a file
    EXPECT_FALSE(error.empty());
}
}  // namespace

namespace {
// Only regular files are read, and never past the limit: a FIFO would block the start for good,
// /dev/zero would be read until memory runs out.
TEST(ReadFileLimited, RefusesWhatIsNotARegularFileOfBoundedSize) {
    TempDir dir;
    const std::string fifo = dir / "fifo", zero = dir / "zero", big = dir / "big";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The link leads to a device, so the check has to judge what the path leads to, not the link
    // itself.
    std::filesystem::create_symlink("/dev/zero", zero);
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(big, std::string(2048, 'x'), &error)) << error;
    struct Case {
        std::string path;
        std::string says;
    };
    for (const Case& c : {Case{fifo, "is not a regular file"}, Case{zero, "is not a regular file"},
                          Case{big, "the file has 2048 bytes; at most 1 KB are read"}}) {
        error.clear();
        // Starting from -1 shows that the function itself sets the code to 0 when it refuses a
        // file without a system error.
        int err = -1;
        EXPECT_EQ(ReadFileLimited(c.path, 1024, &error, &err), std::nullopt) << c.path;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(err, 0) << "not an open or read error: " << c.path;
    }
    // The limit is inclusive: exactly 2048 bytes are read when 2048 are allowed.
    EXPECT_EQ(ReadFileLimited(big, 2048, &error), std::string(2048, 'x'));
}

TEST(AtomicFile, StaleTemporaryFilesOfAKilledWriteAreRemoved) {
    TempDir dir;
    const std::string path = dir / "Quillmoor.Data";
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(path, "kept", &error)) << error;
    // A temporary name is a dot, the target's name, another dot and six characters. The look-alike
    // below has eight after the last dot, so it is not counted or removed.
    for (const char* name : {".Quillmoor.Data.a1B2c3", ".Quillmoor.Data.zzzzzz"})
        ASSERT_TRUE(WriteFileAtomically(dir / name, "torn", &error)) << error;
    // Look-alikes that are not ours stay.
    ASSERT_TRUE(WriteFileAtomically(dir / ".Quillmoor.Data.toolong1", "x", &error)) << error;
    EXPECT_EQ(RemoveStaleTemporaryFiles(path), 2);
    auto names = FolderContent(dir.path());
    // The dot sorts before the capital letter, which gives the order expected below.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".Quillmoor.Data.toolong1", "Quillmoor.Data"}));
}

TEST(ResolvesInside, SymlinksAreFollowedBeforeTheFolderIsChecked) {
    TempDir dir;
    std::filesystem::create_directories(dir / "content/scenes");
    std::filesystem::create_symlink("/etc/passwd", dir / "content/scenes/out.json");
    std::filesystem::create_directories(dir / "elsewhere");
    // A relative link is resolved from the folder it lies in, so this one climbs out of scenes and
    // content to reach elsewhere.
    std::filesystem::create_symlink("../../elsewhere", dir / "content/scenes/up");
    // The file does not exist yet, and the answer must still be yes, so that a new file can be
    // checked before it is written.
    EXPECT_TRUE(ResolvesInside(dir / "content", dir / "content/scenes/new.json"));
    EXPECT_FALSE(ResolvesInside(dir / "content", dir / "content/scenes/out.json"));
    // Here the link is a folder in the middle of the path, not its last part.
    EXPECT_FALSE(ResolvesInside(dir / "content", dir / "content/scenes/up/x.json"));
    // Comparing the paths as plain text would accept this one, because "contented" begins with
    // "content".
    EXPECT_FALSE(ResolvesInside(dir / "content", dir / "contented/x.json"));
}
}  // namespace
