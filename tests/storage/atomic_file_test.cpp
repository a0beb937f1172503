// Atomic whole-file writes: a failed write never damages the file it was meant to replace.
#include "platform/storage/atomic_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <vector>

#include "support/test_world.h"

namespace {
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
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit capped = saved_;
        capped.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &capped);
    }
    ~FileSizeCap() {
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
    const std::string first("first\0with\xff bytes", 17);
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(path, first, &error)) << error;
    EXPECT_EQ(ReadWholeFile(path, &error), first);

    ASSERT_TRUE(WriteFileAtomically(path, "second", &error)) << error;
    EXPECT_EQ(ReadWholeFile(path, &error), "second");
    EXPECT_EQ(FolderContent(dir.path()), std::vector<std::string>{"Quillmoor.Data"});
}

TEST(AtomicFile, AFailedWriteKeepsTheOldFile) {
    TempDir dir;
    const std::string path = dir / "Quillmoor.Data";
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(path, "old", &error)) << error;

    bool written;
    {
        FileSizeCap cap(16);
        written = WriteFileAtomically(path, std::string(4096, 'n'), &error);
    }
    EXPECT_FALSE(written);
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_EQ(ReadWholeFile(path, &error), "old");
    EXPECT_EQ(FolderContent(dir.path()), std::vector<std::string>{"Quillmoor.Data"});
}

TEST(AtomicFile, MissingFoldersAndFilesAreReportedByName) {
    TempDir dir;
    const std::string missing = dir / "no/such/folder";
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(missing + "/file", "x", &error));
    EXPECT_NE(error.find(missing), std::string::npos) << error;

    error.clear();
    EXPECT_EQ(ReadWholeFile(dir / "absent", &error), std::nullopt);
    EXPECT_NE(error.find(dir / "absent"), std::string::npos) << error;

    error.clear();
    EXPECT_EQ(ReadWholeFile(dir.path(), &error), std::nullopt);  // a folder is not a file
    EXPECT_FALSE(error.empty());
}
}  // namespace
