// The serial ledger on the disk: numbers given out in the pool's order and never twice,
// across ledgers opened one after the other (as two station runs do) and from threads at
// once; a torn last line left by a crash; what each history of lines leaves a number as; a
// kept number given again only to its port, and not when the instrument there carries it;
// the held numbers named when none is left; freeing, refused for a used number without force.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "launch/FreeSerial.h"
#include "launch/SerialLedger.h"
#include "launch/SerialStates.h"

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
  const auto number = ledger.Take(port, 0, problem);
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
  EXPECT_FALSE(second.Take("/dev/ttyUSB2", 0, problem));
  EXPECT_NE(problem.find("no serial number"), std::string::npos) << problem;
  const std::string text = ReadFileBytes(dir.File(kSerialLedgerName));
  EXPECT_EQ(text.substr(0, text.find('\n') + 1), "7\ttaken\t2026-12-30T12:00:00Z\t/dev/ttyUSB0\t\n");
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
      taken[k] = own.Take("/dev/ttyS" + std::to_string(k), 0, problem).value_or(-1);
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

// Ledger texts as the disk holds them (the early ones of four fields, before "used" lines),
// and what they leave number 20 as.
struct StateCase {
  const char* name;
  const char* ledger;
  SerialState state;
  const char* port;   // the port the state is of
};

const StateCase kStateCases[] = {
    {"taken: kept", "20\ttaken\t2027-01-04T08:00:00Z\tA\t\n", SerialState::Kept, "A"},
    {"taken, failed before anything went out: kept",
     "20\ttaken\t2027-01-04T08:00:00Z\tA\t\n20\tfailed\t2027-01-04T08:01:00Z\tA\t\n", SerialState::Kept, "A"},
    {"its program went out: used",
     "20\ttaken\t2027-01-04T08:00:00Z\tA\t\n20\tused\t2027-01-04T08:01:00Z\tA\t\n", SerialState::Used, "A"},
    {"went out, then failed: still used",
     "20\ttaken\t2027-01-04T08:00:00Z\tA\t\n20\tused\t2027-01-04T08:01:00Z\tA\t\n"
     "20\tfailed\t2027-01-04T08:02:00Z\tA\t\n", SerialState::Used, "A"},
    {"ok: used", "20\ttaken\t2027-01-04T08:00:00Z\tA\t\n20\tused\t2027-01-04T08:01:00Z\tA\t\n"
     "20\tok\t2027-01-04T08:02:00Z\tA\t\n", SerialState::Used, "A"},
    {"used, a later taken does not make it kept",
     "20\tused\t2027-01-04T08:01:00Z\tA\t\n20\ttaken\t2027-01-04T08:02:00Z\tB\t\n", SerialState::Used, "A"},
    {"kept, then freed: free",
     "20\ttaken\t2027-01-04T08:00:00Z\tA\t\n20\tfreed\t2027-01-04T08:05:00Z\toperator\t\n", SerialState::Free, "operator"},
    {"an early taken: whether it went out is not known, so used",
     "20\ttaken\t2026-12-30T11:00:00Z\tA\n", SerialState::Used, "A"},
    {"an early failed: used", "20\ttaken\t2026-12-30T11:00:00Z\tA\n20\tfailed\t2026-12-30T11:01:00Z\tA\n",
     SerialState::Used, "A"},
    {"an early line freed: free", "20\ttaken\t2026-12-30T11:00:00Z\tA\n20\tfreed\t2026-12-30T11:01:00Z\toperator\n",
     SerialState::Free, "operator"},
    {"CR LF line ends", "20\ttaken\t2027-01-04T08:00:00Z\tA\t\r\n20\tused\t2027-01-04T08:01:00Z\tA\t\r\n",
     SerialState::Used, "A"},
    {"another number's lines only: never given", "21\tok\t2027-01-04T08:00:00Z\tA\t\n", SerialState::NeverGiven, ""},
};

TEST(SerialLedger, EachHistoryOfLinesLeavesTheNumberInOneState) {
  for (const StateCase& c : kStateCases) {
    SCOPED_TRACE(c.name);
    const SerialStanding standing = StandingOf(SerialStandings(ParseLedger(c.ledger)), 20);
    EXPECT_EQ(SerialStateWord(standing.state), std::string(SerialStateWord(c.state)));
    EXPECT_EQ(standing.port, c.port);
  }
}

// What port A's number 20 went through, the serial number the instrument back on port A
// carries, and what A and then B take.
struct RetryCase {
  const char* name;
  std::vector<LedgerEvent> events;   // after "taken"
  std::int32_t instrumentOnA;
  std::int32_t takesA;
  std::int32_t takesB;
};

const RetryCase kRetryCases[] = {
    {"cancelled before the write, the same instrument: its kept number", {LedgerEvent::Failed}, 2000, 20, 22},
    {"cut off before the write, a fresh instrument: the kept number", {}, 5555, 20, 22},
    {"the program went out: a fresh number, whoever is on the port", {LedgerEvent::Used, LedgerEvent::Failed}, 2000, 22, 23},
    {"the program went out, a crash before the last line", {LedgerEvent::Used}, 5555, 22, 23},
    {"kept, but the instrument carries it: written after all, a fresh number", {LedgerEvent::Failed}, 20, 22, 23},
    {"ok: used for good", {LedgerEvent::Used, LedgerEvent::Ok}, 20, 22, 23},
};

TEST(SerialLedger, AKeptNumberGoesBackOnlyToItsPortAndOnlyWhileNothingOfItWasWritten) {
  for (const RetryCase& c : kRetryCases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    SerialLedger ledger = LedgerIn(dir, {20, 21, 22, 23, 24});
    std::string problem;
    ASSERT_EQ(ledger.Take("A", 0, problem), 20) << problem;
    ASSERT_EQ(ledger.Take("C", 0, problem), 21) << problem;
    ASSERT_TRUE(ledger.Record(21, LedgerEvent::Used, "C", problem)) << problem;
    for (LedgerEvent event : c.events) ASSERT_TRUE(ledger.Record(20, event, "A", problem)) << problem;
    EXPECT_EQ(ledger.Take("A", c.instrumentOnA, problem), c.takesA) << problem;
    EXPECT_EQ(ledger.Take("B", 0, problem), c.takesB) << problem;
    // Nothing that went out is handed out again.
    const auto standings = SerialStandings(ParseLedger(ReadFileBytes(ledger.path())));
    EXPECT_EQ(StandingOf(standings, 21).state, SerialState::Used);
  }
}

TEST(SerialLedger, WhenNoneIsLeftTheHeldNumbersAreNamedWithTheCommandThatFreesThem) {
  test::TempDir dir;
  SerialLedger ledger = LedgerIn(dir, {30, 31, 32});
  std::string problem;
  ASSERT_TRUE(ledger.Take("/dev/ttyUSB3", 0, problem));
  ASSERT_TRUE(ledger.Take("/dev/ttyUSB4", 0, problem));
  ASSERT_TRUE(ledger.Take("/dev/ttyUSB5", 0, problem));
  ASSERT_TRUE(ledger.Record(32, LedgerEvent::Used, "/dev/ttyUSB5", problem));
  EXPECT_FALSE(ledger.Take("/dev/ttyUSB6", 0, problem));
  for (const char* part : {"no serial number of --serials is left", "30 for /dev/ttyUSB3 since 2026-12-30T12:00:00Z",
                           "31 for /dev/ttyUSB4", "velunor-updater-cli --free-serial 30"}) {
    EXPECT_NE(problem.find(part), std::string::npos) << part << "\n" << problem;
  }
  EXPECT_EQ(problem.find("32 for"), std::string::npos) << problem;   // used: not held, gone
}

struct FreeCase {
  const char* name;
  std::int32_t number;
  bool force;
  const char* reason;
  bool freed;
  std::vector<const char*> said;   // parts of the answer
  const char* note;                // of the freed line
};

TEST(SerialLedger, FreeingRefusesAUsedNumberAndOneNeverGivenOut) {
  const FreeCase cases[] = {
      {"used", 7005, false, "", false, {"7005 not freed", "is used", "/dev/ttyUSB0", "2027-01-04T08:01:00Z", "--force"}, ""},
      {"kept", 7006, false, "", true, {"7006 freed", "was kept for", "/dev/ttyUSB1", "2027-01-04T08:00:00Z"}, ""},
      {"never given out", 9999, false, "", false, {"9999 not freed", "never given out"}, ""},
      {"free already", 7007, false, "", false, {"7007 not freed", "is free", "2027-01-04T08:03:00Z"}, ""},
      {"used, forced with a reason", 7005, true, "plate destroyed, instrument scrapped", true,
       {"7005 freed", "freed by force: plate destroyed, instrument scrapped"}, "forced: plate destroyed, instrument scrapped"},
      {"used, forced without a reason", 7005, true, "", false, {"--reason"}, ""},
  };
  for (const FreeCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string ledger =
        "7005\ttaken\t2027-01-04T08:00:00Z\t/dev/ttyUSB0\t\n7005\tused\t2027-01-04T08:01:00Z\t/dev/ttyUSB0\t\n"
        "7005\tok\t2027-01-04T08:02:00Z\t/dev/ttyUSB0\t\n7006\ttaken\t2027-01-04T08:00:00Z\t/dev/ttyUSB1\t\n"
        "7006\tfailed\t2027-01-04T08:02:00Z\t/dev/ttyUSB1\t\n7007\ttaken\t2027-01-04T08:00:00Z\t/dev/ttyUSB2\t\n"
        "7007\tfreed\t2027-01-04T08:03:00Z\toperator\t\n";
    WriteFileBytes(dir.File(kSerialLedgerName), ledger);
    FreeSerialRequest request;
    request.number = c.number;
    request.force = c.force;
    request.reason = c.reason;
    const FreeSerialResult result = FreeSerial(dir.File(kSerialLedgerName), request, Noon);
    EXPECT_EQ(result.freed, c.freed) << result.text;
    for (const char* part : c.said) EXPECT_NE(result.text.find(part), std::string::npos) << part << "\n" << result.text;
    const auto lines = ParseLedger(ReadFileBytes(dir.File(kSerialLedgerName)));
    if (!c.freed) {
      EXPECT_EQ(ReadFileBytes(dir.File(kSerialLedgerName)), ledger);
      continue;
    }
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().number, c.number);
    EXPECT_EQ(lines.back().event, LedgerEvent::Freed);
    EXPECT_EQ(lines.back().note, c.note);
    EXPECT_EQ(StandingOf(SerialStandings(lines), c.number).state, SerialState::Free);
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
