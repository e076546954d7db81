// Appending a run record: a write cut short (a full disk; here the file size limit) is cut
// back to where it began, and a record always begins on a line of its own, after a line an
// earlier writer left torn.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <optional>
#include <string>

#include "TempDir.h"
#include "platform/posix/PosixPlatform.h"

namespace velunor {
namespace {

using test::ReadFileBytes;
using test::TempDir;

constexpr const char* kEarlier = "{\"outcome\":\"ok\"}\n";
const std::string kRecord = "{\"outcome\":\"interrupted\",\"heading\":\"" + std::string(80, 'x') + "\"}\n";

// Appends with the file size limit at `limitBytes` (0: none).
bool AppendWithLimit(const std::string& path, const std::string& bytes, rlim_t limitBytes,
                     std::string& reason) {
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  if (limitBytes > 0) {
    rlimit small = saved;
    small.rlim_cur = limitBytes;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  PosixFileStore store;
  const Result appended = store.AppendToFile(path, bytes);
  reason = appended.reason();
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  return appended.done();
}

TEST(AppendToFile, ARecordIsWholeOrAbsentAndBeginsALine) {
  struct Case {
    const char* name;
    std::optional<std::string> before;   // nothing: no file
    rlim_t limitBytes;
    bool appended;
    std::string after;
  };
  const Case cases[] = {
      {"to a missing file", std::nullopt, 0, true, kRecord},
      {"after whole lines", kEarlier, 0, true, kEarlier + kRecord},
      {"after a torn line", std::string(kEarlier) + "{\"outc", 0, true,
       std::string(kEarlier) + "{\"outc\n" + kRecord},
      {"cut short by a full disk", kEarlier, 40, false, kEarlier},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.File("runs.jsonl");
    if (c.before) test::WriteFileBytes(path, *c.before);
    std::string reason;
    EXPECT_EQ(AppendWithLimit(path, kRecord, c.limitBytes, reason), c.appended) << reason;
    EXPECT_EQ(ReadFileBytes(path), c.after);
  }
}

}  // namespace
}  // namespace velunor
