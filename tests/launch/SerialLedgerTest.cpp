// The serial ledger on the disk: numbers given out in the pool's order and never twice,
// across ledgers opened one after the other (as two station runs do) and from threads at
// once; a torn last line left by a crash; a failed unit's number kept for its port; freeing.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "launch/SerialLedger.h"

namespace velunor {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

UtcTime Noon() { return UtcTime{2026, 12, 30, 12, 0, 0}; }

SerialLedger LedgerIn(const test::TempDir& dir, std::vector<std::int32_t> pool) {
  return SerialLedger(dir.File(kSerialLedgerName), std::move(pool), Noon);
}

std::int32_t Take(SerialLedger& ledger, const std::string& port) {
  std::string problem;
  const auto number = ledger.Take(port, problem);
  EXPECT_TRUE(number) << problem;
  return number.value_or(-1);
}

TEST(SerialLedger, NumbersGoInThePoolsOrderAndNeverTwiceAcrossLedgers) {
  test::TempDir dir;
  {
    SerialLedger first = LedgerIn(dir, {7, 3, 9, 4});
    EXPECT_EQ(Take(first, "/dev/ttyUSB0"), 7);
    EXPECT_EQ(Take(first, "/dev/ttyUSB1"), 3);
    std::string problem;
    EXPECT_TRUE(first.Record(7, LedgerEvent::Ok, "/dev/ttyUSB0", problem)) << problem;
    EXPECT_TRUE(first.Record(3, LedgerEvent::Ok, "/dev/ttyUSB1", problem)) << problem;
  }
  SerialLedger second = LedgerIn(dir, {7, 3, 9, 4});
  EXPECT_EQ(Take(second, "/dev/ttyUSB0"), 9);
  EXPECT_EQ(Take(second, "/dev/ttyUSB1"), 4);
  std::string problem;
  EXPECT_FALSE(second.Take("/dev/ttyUSB2", problem));
  EXPECT_NE(problem.find("no serial number"), std::string::npos) << problem;
  const std::string text = ReadFileBytes(dir.File(kSerialLedgerName));
  EXPECT_EQ(text.substr(0, text.find('\n') + 1), "7\ttaken\t2026-12-30T12:00:00Z\t/dev/ttyUSB0\n");
}

TEST(SerialLedger, ThreadsAtOnceNeverTakeTheSameNumber) {
  test::TempDir dir;
  std::vector<std::int32_t> pool;
  for (int n = 100; n < 164; ++n) pool.push_back(n);
  std::vector<std::int32_t> taken(64, -1);
  std::vector<std::thread> threads;
  for (int k = 0; k < 64; ++k) {
    threads.emplace_back([&, k] {
      SerialLedger own = LedgerIn(dir, pool);   // each with its own handle, as processes are
      std::string problem;
      taken[k] = own.Take("/dev/ttyS" + std::to_string(k), problem).value_or(-1);
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(std::set<std::int32_t>(taken.begin(), taken.end()).size(), 64u);
  EXPECT_EQ(ParseLedger(ReadFileBytes(dir.File(kSerialLedgerName))).size(), 64u);
}

// A crash in the middle of a "taken" line: the torn line was never returned, so it counts
// for nothing, and the next line begins on a line of its own.
TEST(SerialLedger, ATornLastLineIsSkippedAndTheNextLineStandsAlone) {
  test::TempDir dir;
  WriteFileBytes(dir.File(kSerialLedgerName),
                 "5\ttaken\t2026-12-30T11:00:00Z\t/dev/ttyUSB0\n5\tok\t2026-12-30T11:01:00Z\t/dev/ttyUSB0\n"
                 "6\ttak");
  SerialLedger ledger = LedgerIn(dir, {5, 6, 7});
  EXPECT_EQ(Take(ledger, "/dev/ttyUSB1"), 6);
  const auto lines = ParseLedger(ReadFileBytes(dir.File(kSerialLedgerName)));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2].number, 6);
  EXPECT_EQ(lines[2].port, "/dev/ttyUSB1");
}

struct KeptCase {
  const char* name;
  LedgerEvent last;      // port A's number ends so
  bool freed;            // and the operator frees it
  std::int32_t otherPort;   // what port B takes next
  std::int32_t samePort;    // what port A takes then
};

const KeptCase kKeptCases[] = {
    {"failed: kept for its port", LedgerEvent::Failed, false, 21, 20},
    {"taken, then a crash: kept for its port", LedgerEvent::Taken, false, 21, 20},
    {"ok: used for good", LedgerEvent::Ok, false, 21, 22},
    {"failed and freed: free for whoever asks first", LedgerEvent::Failed, true, 20, 21},
};

TEST(SerialLedger, AFailedUnitKeepsItsNumberUntilItIsFreed) {
  for (const KeptCase& c : kKeptCases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    SerialLedger ledger = LedgerIn(dir, {20, 21, 22});
    ASSERT_EQ(Take(ledger, "A"), 20);
    std::string problem;
    if (c.last != LedgerEvent::Taken) {
      ASSERT_TRUE(ledger.Record(20, c.last, "A", problem)) << problem;
    }
    if (c.freed) {
      ASSERT_TRUE(ledger.Record(20, LedgerEvent::Freed, "operator", problem)) << problem;
    }
    EXPECT_EQ(Take(ledger, "B"), c.otherPort);
    EXPECT_EQ(Take(ledger, "A"), c.samePort);
  }
}

struct SourceCase {
  const char* name;
  std::string text;
  std::vector<std::int32_t> numbers;   // empty: refused
};

TEST(SerialLedger, SerialSources) {
  test::TempDir dir;
  WriteFileBytes(dir.File("list.txt"), "# batch 7\n4711\n\n  4713\r\n4712\n");
  WriteFileBytes(dir.File("bad.txt"), "4711\nx12\n");
  const SourceCase cases[] = {
      {"a range", "2345-2348", {2345, 2346, 2347, 2348}},
      {"one number", "9", {9}},
      {"a file", dir.File("list.txt"), {4711, 4713, 4712}},
      {"backwards", "20-10", {}},
      {"beyond 65535", "65530-65536", {}},
      {"zero", "0-3", {}},
      {"a bad line", dir.File("bad.txt"), {}},
      {"no such file", dir.File("missing.txt"), {}},
  };
  for (const SourceCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::int32_t> numbers;
    std::string error;
    EXPECT_EQ(ParseSerialSource(c.text, numbers, error), !c.numbers.empty()) << error;
    if (!c.numbers.empty()) {
      EXPECT_EQ(numbers, c.numbers);
    } else {
      EXPECT_NE(error.find("--serials"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace velunor
