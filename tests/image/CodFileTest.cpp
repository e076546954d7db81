/*
 * Checks the path of a COD file into the program image: the pattern search that finds instructions
 * in it, loading with its refusals, sealing, and the comparison with a program read back from the
 * PLC. Loading must come first, since sealing, searching and comparing work on the image it leaves
 * in the session. The resulting frame is 0x30 0x01, a two-byte length, the program without the
 * file's leading byte, and a two-byte sum of the program bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "CodTestFiles.h"
#include "image/CodFile.h"
#include "image/Patterns.h"

namespace velunor::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The entry must match a whole logged event; where it stands in the log does not matter.
bool Has(const std::vector<std::string>& events, const std::string& entry) {
  return std::find(events.begin(), events.end(), entry) != events.end();
}


// A 0x00 in the pattern matches any byte of the data. The expected value is the index of the first
// match, or -1 for none.
struct PatternCase {
  const char* name;
  Bytes data;
  Bytes pattern;
  int expected;
};

const PatternCase kPatternCases[] = {
    {"match at 0", {0x17, 0x12, 0x34, 0x75, 0x44, 0x2E}, {0x17, 0x00, 0x00, 0x75, 0x44, 0x2E}, 0},
    {"match at 1", {0x55, 0x17, 0x12, 0x34, 0x75, 0x44, 0x2E}, {0x17, 0x00, 0x00, 0x75, 0x44, 0x2E}, 1},
    {"ends at size-1", {0x55, 0x55, 0x17, 0x12, 0x34, 0x75, 0x44, 0x2E}, {0x17, 0x00, 0x00, 0x75, 0x44, 0x2E}, 2},
    {"last byte would be at size", {0x55, 0x17, 0x12, 0x34, 0x75, 0x44}, {0x17, 0x00, 0x00, 0x75, 0x44, 0x2E}, -1},
    {"size smaller than length", {0x17, 0x12}, {0x17, 0x00, 0x00}, -1},
    {"empty data", {}, {0x17}, -1},
    {"wildcard matches zero bytes", {0x17, 0x00, 0x00, 0x75, 0x44, 0x2E}, {0x17, 0x00, 0x00, 0x75, 0x44, 0x2E}, 0},
    {"first of two matches wins", {0x17, 1, 0x75, 0x17, 2, 0x75}, {0x17, 0x00, 0x75}, 0},
    {"a wrong byte is no match", {0x17, 0x12, 0x34, 0x76, 0x44, 0x2E}, {0x17, 0x00, 0x00, 0x75, 0x44, 0x2E}, -1},
    {"one-byte pattern", {1, 2, 3}, {3}, 2},
};

// The last start worth trying is size minus length: 8 bytes and a 6-byte pattern allow index 2 and
// no more. The short and empty inputs make that limit negative and must give -1 without a read
// beyond the data.
TEST(FindPattern, Cases) {
  for (const auto& c : kPatternCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindPattern(c.data.data(), static_cast<int>(c.data.size()), c.pattern.data(),
                          static_cast<int>(c.pattern.size())),
              c.expected);
  }
}

// The search covers image indices 0 .. N-1: an instruction ending in one of the last three
// bytes of the file is not found, one ending just before them is. At 8 bytes from the end
// the 0x2E lies in the last three bytes, but the 5-byte form still matches.
TEST(FindDmWord, SearchStopsThreeBytesBeforeTheEndOfTheFile) {
  struct Case { int offsetFromEnd; bool found; };
  for (const Case c : {Case{6, false}, Case{7, false}, Case{8, true}, Case{9, true}}) {
    SCOPED_TRACE(c.offsetFromEnd);
    TestSession t;
    SyntheticCod cod;
    cod.size = 600;
    // With 600 bytes the search ends at image index 599. At 7 from the end the opcode is at index
    // 596 and the 5-byte form would end at 600, one too far; at 8 it ends at 599 and is found.
    cod.dmOffsets[21] = cod.size - c.offsetFromEnd;
    PutCodFile(t, "a.cod", cod);
    ASSERT_TRUE(LoadCodFile(t.session));
    EXPECT_EQ(FindDmWord(t.session, 21), c.found ? SyntheticCod::ImageIndex(cod.DmOffset(21)) : -1);
  }
}

TEST(FindDmWord, TriesTheThreeFormsInOrder) {
  TestSession t;
  SyntheticCod cod;
  cod.dmForms[22] = DmForm::Tail23;
  cod.dmForms[23] = DmForm::Bare;
  cod.dmOffsets[24] = 300;                   // a bare load before a 0x2E one: the 0x2E one wins
  cod.dmForms[24] = DmForm::Bare;
  PutCodFile(t, "a.cod", cod);
  ASSERT_TRUE(LoadCodFile(t.session));
  EXPECT_EQ(FindDmWord(t.session, 22), SyntheticCod::ImageIndex(cod.DmOffset(22)));
  EXPECT_EQ(FindDmWord(t.session, 23), SyntheticCod::ImageIndex(cod.DmOffset(23)));
  EXPECT_EQ(FindDmWord(t.session, 24), SyntheticCod::ImageIndex(300));
  // A DM that the file does not load gives -1, so callers must check the index before they write
  // through it.
  EXPECT_EQ(FindDmWord(t.session, 99), -1);
}

// An empty frame means that the layout is not compared for that case. The checksum event is the
// full sum, before it is cut to 16 bits.
struct FrameCase {
  const char* name;
  Bytes file;
  Bytes frame;
  int checksumEvent;
};

const FrameCase kFrameCases[] = {
    {"1-byte file", {0x02}, {0x30, 0x01, 0x00, 0x00, 0x00, 0x00}, 0},
    {"FF FF 02", {0x02, 0xFF, 0xFF, 0x02}, {0x30, 0x01, 0x00, 0x03, 0xFF, 0xFF, 0x02, 0x02, 0x00}, 512},
    {"sum kept to 16 bits", Bytes(301, 0xFF), {}, 300 * 255},
};

// The leading byte is not part of the sum: the 4-byte file gives 0xFF + 0xFF + 0x02 = 512, stored
// as 0x02 0x00, and a file of one byte gives an empty program with sum 0.
TEST(LoadAndSeal, FrameLayoutAndChecksum) {
  for (const auto& c : kFrameCases) {
    SCOPED_TRACE(c.name);
    TestSession t;
    PutCodFile(t, "a.cod", AsText(c.file));
    StartEventLog(t);
    ASSERT_TRUE(LoadCodFile(t.session));
    SealImage(t.session);
    if (!c.frame.empty()) {
      EXPECT_EQ(Frame(t), c.frame);
    }
    EXPECT_TRUE(Has(LoggedEvents(t), Event("Checksum", std::to_string(c.checksumEvent))));
    // The checksum follows the program at index size + 3. For 301 bytes the event says 76500,
    // while the frame holds 76500 - 65536 = 10964.
    EXPECT_EQ(ImageWordAt(t, t.state().image.codByteCount + 3), c.checksumEvent & 0xFFFF);
  }
}

TEST(LoadAndSeal, ThreeHundredByteFile) {
  TestSession t;
  SyntheticCod cod;
  cod.size = 300;
  const Bytes file = cod.Build();
  PutCodFile(t, "a.cod", AsText(file));
  ASSERT_TRUE(LoadCodFile(t.session));
  SealImage(t.session);
  const Bytes frame = Frame(t);
  ASSERT_EQ(frame.size(), 305u);
  // 299 program bytes are 0x012B, a length that needs both bytes of the field.
  EXPECT_EQ(frame[2], 0x01);
  EXPECT_EQ(frame[3], 0x2B);
  EXPECT_TRUE(std::equal(file.begin() + 1, file.end(), frame.begin() + 4));
}

// Two files that differ in the first byte alone must give the same frame, checksum included.
TEST(LoadAndSeal, LeadingByteNeverReachesTheImage) {
  SyntheticCod cod;
  std::vector<Bytes> frames;
  for (std::uint8_t leading : {0x02, 0xA5}) {
    TestSession t;
    cod.leadingByte = leading;
    PutCodFile(t, "a.cod", cod);
    ASSERT_TRUE(LoadCodFile(t.session));
    SealImage(t.session);
    frames.push_back(Frame(t));
  }
  EXPECT_EQ(frames[0], frames[1]);
}

TEST(LoadCodFile, EventsAndReportOfALoad) {
  TestSession t;
  const std::string path = PutCodFile(t, "a.cod", std::string(40, '\x55'));
  using namespace std::chrono;
  // Day, month, hour and minute all have one digit, so the expected event shows that the time is
  // written without leading zeros and in GMT.
  const sys_seconds when = sys_days{year{2004} / 11 / 7} + hours{8} + minutes{5};
  std::filesystem::last_write_time(path, file_clock::from_sys(when));
  // A leftover of an earlier load; a successful load has to clear it, while a refused one keeps
  // it.
  t.state().image.ChangeList = "old lines\r\n";
  StartEventLog(t);
  const std::uint32_t before = t.clock.TickCount();

  ASSERT_TRUE(LoadCodFile(t.session));

  // The load takes exactly 250 ticks on the test's clock, which a change to its waiting would
  // alter.
  EXPECT_EQ(t.clock.TickCount() - before, 250u);
  EXPECT_EQ(t.state().image.codByteCount, 40);
  EXPECT_EQ(t.state().image.ChangeList, "");
  EXPECT_EQ(t.state().report.progressPosition, 1);
  EXPECT_EQ(t.desktop.statusHistory.front(), "Reading COD file...");
  const auto events = LoggedEvents(t);
  EXPECT_TRUE(Has(events, Event("Original File", path)));
  EXPECT_TRUE(Has(events, Event("COD file size", "40")));
  EXPECT_TRUE(Has(events, Event(". Modified ", "7.11.2004  8:5 GMT")));
  EXPECT_TRUE(Has(events, Event("Read COD File", "40")));
  const std::string& body = t.state().report.ReportBody;
  EXPECT_NE(body.find("<h3> COD File Modifications </h3>"), std::string::npos);
  EXPECT_NE(body.find("<!-- Original COD File -->Original File - " + path + " "), std::string::npos);
  EXPECT_NE(body.find("<!--COD file size - 40 <br> \r -->"), std::string::npos);
}

struct RefusedCase {
  const char* name;
  int size;         // -1: no file; -2: a folder
  std::string eventValue;
};

// The limits are tested from outside, with 0 and 19995 bytes. A refusal must log one error and
// leave the image, the byte count and the change list of an earlier load as they were.
TEST(LoadCodFile, RefusesWhatItCannotLoad) {
  const RefusedCase cases[] = {
      {"missing file", -1, "Can not open: %s "},
      {"a folder", -2, "Can not open: %s "},
      {"empty file", 0, "%s has 0 bytes; a COD file holds 1 to 19994 bytes"},
      {"one byte too many", 19995, "%s has 19995 bytes; a COD file holds 1 to 19994 bytes"},
      {"far too big", 65536, "%s has 65536 bytes; a COD file holds 1 to 19994 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestSession t;
    std::string path = t.ProgramFile("a.cod");
    if (c.size >= 0) PutCodFile(t, "a.cod", std::string(c.size, '\x55'));
    if (c.size == -2) std::filesystem::create_directory(path);
    // Set by hand because the first two cases write no file, and loading must still have a path to
    // try.
    t.state().image.codFilePath = path;
    // A fill value that a load would overwrite, so that even a partly loaded image shows up below.
    std::fill(t.state().image.ProgramImage.begin(), t.state().image.ProgramImage.end(), 0xAB);
    t.state().image.codByteCount = 7;
    t.state().image.ChangeList = "kept";
    StartEventLog(t);

    EXPECT_FALSE(LoadCodFile(t.session));

    const std::string key = c.size < 0 ? "CreateFile" : "COD File Refused";
    std::string value = c.eventValue;
    // The event must name the path, which is known only at run time, so it is put in place of the
    // marker here.
    value.replace(value.find("%s"), 2, path);
    EXPECT_TRUE(Has(LoggedEvents(t), Event(key, value, 'E')));
    EXPECT_EQ(t.state().readings.errorCount, 1);
    EXPECT_EQ(t.state().image.codByteCount, 7);
    EXPECT_EQ(t.state().image.ChangeList, "kept");
    EXPECT_TRUE(std::all_of(t.state().image.ProgramImage.begin(), t.state().image.ProgramImage.end(),
                            [](std::uint8_t b) { return b == 0xAB; }));
  }
}

// The upper end of the accepted range: 19994 bytes give a frame of 19999, and the length field
// holds 19993, or 0x4E19.
TEST(LoadCodFile, TheLargestUsableFileLoads) {
  TestSession t;
  SyntheticCod cod;
  cod.size = kMaxCodFileSize;
  const Bytes file = cod.Build();
  PutCodFile(t, "a.cod", AsText(file));
  ASSERT_TRUE(LoadCodFile(t.session));
  SealImage(t.session);
  const Bytes frame = Frame(t);
  ASSERT_EQ(frame.size(), 19999u);
  EXPECT_EQ(frame[2] << 8 | frame[3], kMaxCodFileSize - 1);
  EXPECT_TRUE(std::equal(file.begin() + 1, file.end(), frame.begin() + 4));
}

// The message must appear for an equal program and stay away when a single bit differs; the report
// is the only place where the result is checked.
TEST(CompareWithReadBack, ReportsOnlyAnIdenticalProgram) {
  for (const bool identical : {true, false}) {
    SCOPED_TRACE(identical);
    TestSession t;
    SyntheticCod cod;
    PutCodFile(t, "a.cod", cod);
    ASSERT_TRUE(LoadCodFile(t.session));
    SealImage(t.session);
    const Bytes frame = Frame(t);
    // The read-back layout: two bytes before the frame's 0x01.
    auto& readBack = t.state().link.ReadBackBuffer;
    // Frame byte i goes to buffer index i + 1, and the frame's first byte, 0x30, is not part of
    // the read-back.
    std::copy(frame.begin() + 1, frame.end(), readBack.begin() + 2);
    // The last frame byte, index size - 1, lies at buffer index size. Changing it alone shows that
    // the comparison includes the checksum.
    if (!identical) readBack[2 + frame.size() - 2] ^= 0x01;   // last checksum byte
    t.state().link.readBackWhole = true;   // as the read-back of this preparation left it
    CompareWithReadBack(t.session);
    EXPECT_EQ(t.state().report.ReportBody.find("Compare result - New PLC program is identical to old <br>") !=
                  std::string::npos,
              identical);
  }
}

// A buffer that holds the same program but not from this preparation's read-back (an
// earlier instrument's, or a read-back that received nothing) is not compared.
TEST(CompareWithReadBack, AStaleReadBackIsNotCompared) {
  TestSession t;
  SyntheticCod cod;
  PutCodFile(t, "a.cod", cod);
  ASSERT_TRUE(LoadCodFile(t.session));
  SealImage(t.session);
  const Bytes frame = Frame(t);
  std::copy(frame.begin() + 1, frame.end(), t.state().link.ReadBackBuffer.begin() + 2);
  // Two bytes in front plus the frame without its first byte make size + 1, so the length fits and
  // the cleared flag alone has to stop the comparison.
  t.state().link.readBackLength = frame.size() + 1;
  t.state().link.readBackWhole = false;
  CompareWithReadBack(t.session);
  EXPECT_EQ(t.state().report.ReportBody.find("New PLC program is identical to old"), std::string::npos);
}

}  // namespace
}  // namespace velunor::test
