#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "TempDir.h"
#include "platform/AtomicFile.h"

namespace velunor {
namespace {

using test::ReadFileBytes;
using test::TempDir;

TEST(AtomicFile, ReplacesWholeAndLeavesNoTemporaryFile) {
  TempDir dir;
  test::WriteFileBytes(dir.File("target"), "old contents that are longer");
  ASSERT_TRUE(WriteFileAtomically(dir.File("target"), "new"));
  EXPECT_EQ(ReadFileBytes(dir.File("target")), "new");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(AtomicFile, MissingFolderFailsWithReason) {
  TempDir dir;
  const Result written = WriteFileAtomically(dir.File("missing/target"), "x");
  EXPECT_FALSE(written);
  EXPECT_EQ(written.reason(), "No such file or directory");
}

// A write that fails part-way (here: the file size limit) leaves the old file as it was.
TEST(AtomicFile, FailedWriteKeepsTheOldFile) {
  TempDir dir;
  test::WriteFileBytes(dir.File("target"), "old");
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 10;
  setrlimit(RLIMIT_FSIZE, &small);
  const Result written = WriteFileAtomically(dir.File("target"), std::string(100, 'n'));
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(written);
  EXPECT_EQ(written.reason(), "File too large");
  EXPECT_EQ(ReadFileBytes(dir.File("target")), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

}  // namespace
}  // namespace velunor
