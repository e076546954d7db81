// Verify against the simulated PLC in virtual time: the verdict, the per-unit words and the
// sizes for the instrument's own program, the same program with another unit's values, and
// another program; and, on the line, no block that stops, starts or writes the PLC.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CodTestFiles.h"
#include "MiniJson.h"
#include "PlcHarness.h"
#include "sim/SyntheticCod.h"
#include "app/RunRecord.h"
#include "app/Verify.h"
#include "plc/ProgramReadBack.h"

namespace velunor::test {
namespace {

constexpr int kUnitSerial = 2345;

// The instrument's program: the factory program with this unit's values in it.
SyntheticCod UnitProgram() {
  SyntheticCod cod = FactoryProgram();
  cod.serial = kUnitSerial;
  cod.dms[21] = 321;
  cod.t48 = 250;
  return cod;
}

struct VerifyCase {
  const char* name;
  SyntheticCod file;
  VerifyVerdict verdict;
  int exitStatus;
  std::vector<std::string> differingWords;   // per-unit words whose values differ
  int flipAt = 0;   // the file's byte at this offset inverted (-1: its last byte); 0: none
};

TEST(Verify, VerdictsPerUnitWordsAndSizes) {
  SyntheticCod otherProgram = FactoryProgram();
  otherProgram.fillerSeed = 99;
  SyntheticCod shorter = UnitProgram();
  shorter.size = 2000;
  const VerifyCase cases[] = {
      {"the unit's own program", UnitProgram(), VerifyVerdict::Identical, 0, {}},
      {"the factory file: other per-unit values", FactoryProgram(), VerifyVerdict::PerUnitOnly, 0,
       {"serial number", "DM21", "T48"}},
      {"another program", otherProgram, VerifyVerdict::ProgramDiffers, 10, {}},
      {"a shorter file", shorter, VerifyVerdict::ProgramDiffers, 10, {}},
      // The comparison reaches both ends of the program.
      {"only the last program byte differs", UnitProgram(), VerifyVerdict::ProgramDiffers, 10, {}, -1},
      {"only the first program byte differs", UnitProgram(), VerifyVerdict::ProgramDiffers, 10, {}, 1},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    PlcHarness plc;
    plc.LoadProgram(UnitProgram().Build());
    std::string path = PutCodFile(plc.t, "check.cod", c.file);
    if (c.flipAt != 0) {
      std::vector<std::uint8_t> bytes = c.file.Build();
      const std::size_t at = c.flipAt < 0 ? bytes.size() - 1 : static_cast<std::size_t>(c.flipAt);
      bytes[at] ^= 0xFF;
      path = plc.t.ProgramFile("flipped.cod");
      WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
    }

    const VerifyResult result = VerifyProgram(plc.session(), PlcHarness::kPortName, path);
    EXPECT_EQ(result.verdict, c.verdict) << result.text;
    EXPECT_EQ(VerifyExitStatus(result), c.exitStatus);
    EXPECT_EQ(result.plcProgramBytes, 2047);
    EXPECT_EQ(result.fileProgramBytes, c.file.size - 1);
    EXPECT_EQ(result.differing.empty(), c.verdict != VerifyVerdict::ProgramDiffers);
    if (c.verdict != VerifyVerdict::ProgramDiffers) {
      std::vector<std::string> differs;
      for (const PerUnitWord& w : result.perUnit) {
        if (w.plcValue != w.fileValue) differs.push_back(w.name);
      }
      EXPECT_EQ(differs, c.differingWords);
      EXPECT_EQ(result.perUnit.size(), 1u + 15u + 2u + 1u);   // serial, DMs, relay words, T48
    }
    ASSERT_EQ(plc.t.desktop.boxes.size(), 1u);
    EXPECT_EQ(plc.t.desktop.boxes[0].text, result.text);
    EXPECT_FALSE(plc.state().link.portHandle);
  }
}

TEST(Verify, TheReportShowsThreeParts) {
  PlcHarness plc;
  plc.LoadProgram(UnitProgram().Build());
  SyntheticCod factory = FactoryProgram();
  const VerifyResult result =
      VerifyProgram(plc.session(), PlcHarness::kPortName, PutCodFile(plc.t, "f.cod", factory));
  const std::string& text = result.text;
  EXPECT_NE(text.find("Program: same program, these per-unit values\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  serial number at " + std::to_string(factory.SerialOffset() + 1) +
                      ": 2345 / 5555  differs\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("  DM20 at "), std::string::npos);
  EXPECT_NE(text.find("Sizes: PLC 2047 program bytes, file 2047 program bytes"), std::string::npos);

  const auto run = ParseJson(plc.state().record.runRecord);
  ASSERT_TRUE(run);
  EXPECT_EQ((*run)["kind"].text, "verify");
  EXPECT_EQ((*run)["outcome"].text, "per-unit-only");
  EXPECT_EQ((*run)["heading"].text, kPerUnitVerdict);
  EXPECT_TRUE((*run)["imageSha256"].IsNull());
}

TEST(Verify, NothingThatChangesThePlcGoesOnTheLine) {
  PlcHarness plc;
  plc.LoadProgram(UnitProgram().Build());
  SyntheticCod factory = FactoryProgram();
  VerifyProgram(plc.session(), PlcHarness::kPortName, PutCodFile(plc.t, "f.cod", factory));

  ASSERT_FALSE(plc.peer.blocksReceived.empty());
  for (const auto& block : plc.peer.blocksReceived) {
    ASSERT_GE(block.size(), 1u);
    EXPECT_NE(block[0], 0x30) << "program write";
    EXPECT_NE(block[0], 0x00) << "stop or start";
  }
  EXPECT_EQ(plc.peer.programWrites, 0);
  EXPECT_TRUE(plc.peer.running);
  for (const auto& write : plc.Writes()) {
    const std::string text(write.begin(), write.end());
    EXPECT_EQ(text.find("WR"), std::string::npos) << text;
  }
}

TEST(Verify, ASilentPlcCannotBeRead) {
  PlcHarness plc;
  plc.LoadProgram(UnitProgram().Build());
  plc.GoSilent();
  SyntheticCod file = UnitProgram();
  const VerifyResult result =
      VerifyProgram(plc.session(), PlcHarness::kPortName, PutCodFile(plc.t, "u.cod", file));
  EXPECT_EQ(result.verdict, VerifyVerdict::Unreadable);
  EXPECT_EQ(VerifyExitStatus(result), 11);
  EXPECT_NE(result.text.find("Sizes: PLC - program bytes, file 2047 program bytes"), std::string::npos)
      << result.text;
}

// A small program from bytes of our own: 02, then `programBytes` bytes.
std::vector<std::uint8_t> SmallCod(int programBytes) {
  std::vector<std::uint8_t> cod = {0x02};
  for (int k = 0; k < programBytes; ++k) cod.push_back(static_cast<std::uint8_t>(0x40 + k * 7));
  return cod;
}

// The read-back answer of a COD file's program: 32 00 01, the length, the program, the sum.
std::vector<std::uint8_t> ReadBackAnswer(const std::vector<std::uint8_t>& cod) {
  const std::size_t length = cod.size() - 1;
  std::vector<std::uint8_t> answer = {0x32, 0x00, 0x01, static_cast<std::uint8_t>(length >> 8),
                                      static_cast<std::uint8_t>(length & 0xFF)};
  unsigned sum = 0;
  for (std::size_t k = 1; k < cod.size(); ++k) {
    answer.push_back(cod[k]);
    sum += cod[k];
  }
  answer.push_back(static_cast<std::uint8_t>((sum >> 8) & 0xFF));
  answer.push_back(static_cast<std::uint8_t>(sum & 0xFF));
  return answer;
}

// A verdict rests only on a read-back that came whole and sound; anything else cannot be
// read, however much of it matches the file.
TEST(Verify, AReadBackThatIsNotWholeAndSoundGivesNoVerdict) {
  const std::vector<std::uint8_t> cod = SmallCod(60);
  const std::vector<std::uint8_t> sound = ReadBackAnswer(cod);
  std::vector<std::uint8_t> sumOff = sound;
  sumOff[sound.size() - 1] ^= 0x01;   // the low byte of the sum: off by one
  std::vector<std::uint8_t> longerLength = sound;
  longerLength[4] = static_cast<std::uint8_t>(longerLength[4] + 1);
  std::vector<std::uint8_t> cut = sound;
  cut.resize(sound.size() - 1);
  struct Case {
    const char* name;
    bool badCheckBytes;
    std::vector<std::uint8_t> answer;   // empty: the PLC's own answer
    VerifyVerdict verdict;
  };
  const Case cases[] = {
      {"whole and sound", false, sound, VerifyVerdict::Identical},
      {"the PLC's own answer", false, {}, VerifyVerdict::Identical},
      {"every packet fails its check byte", true, {}, VerifyVerdict::Unreadable},
      {"the 16-bit sum is off by one", false, sumOff, VerifyVerdict::Unreadable},
      {"the length field says one byte more", false, longerLength, VerifyVerdict::Unreadable},
      {"the answer is one byte short", false, cut, VerifyVerdict::Unreadable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlcHarness plc;
    plc.LoadProgram(cod);
    plc.peer.faults.badChecksum = c.badCheckBytes;
    // The single pass: the answer given is for one read-back, and a repeat would get the
    // PLC's own.
    plc.state().options.repeatExchanges = false;
    if (!c.answer.empty()) plc.AnswerReadBackWith(c.answer);
    const std::string path = PutCodFile(plc.t, "small.cod", std::string(cod.begin(), cod.end()));
    const VerifyResult result = VerifyProgram(plc.session(), PlcHarness::kPortName, path);
    EXPECT_EQ(result.verdict, c.verdict) << result.text;
    const bool readable = c.verdict != VerifyVerdict::Unreadable;
    EXPECT_EQ(VerifyExitStatus(result), readable ? 0 : 11);
    EXPECT_EQ(result.text.find(kIdenticalVerdict) != std::string::npos, readable) << result.text;
    const std::string& record = plc.state().record.runRecord;
    EXPECT_EQ(record.find("\"cannot-be-read\"") != std::string::npos, !readable) << record;
    // The verify's own status line, not the update's step.
    const auto& status = plc.t.desktop.statusHistory;
    EXPECT_NE(std::find(status.begin(), status.end(), kVerifyReadingStatus), status.end());
    EXPECT_EQ(std::find(status.begin(), status.end(), kReadingStepStatus), status.end());
  }
}

// "Identical" and "per-unit-only" need equal sizes: a file longer than the PLC's program
// only by the T48 preset's two bytes is another program.
TEST(Verify, AFileLongerOnlyByTheT48BytesIsAnotherProgram) {
  const std::vector<std::uint8_t> file = SmallCod(98);                       // offsets 1 .. 98
  const std::vector<std::uint8_t> plcCod(file.begin(), file.end() - 2);     // ends at offset 96
  PlcHarness plc;
  plc.LoadProgram(plcCod);
  const std::string path = PutCodFile(plc.t, "longer.cod", std::string(file.begin(), file.end()));
  const VerifyResult result = VerifyProgram(plc.session(), PlcHarness::kPortName, path);
  EXPECT_EQ(result.verdict, VerifyVerdict::ProgramDiffers) << result.text;
  EXPECT_EQ(VerifyExitStatus(result), 10);
  EXPECT_EQ(result.plcProgramBytes, 96);
  EXPECT_EQ(result.fileProgramBytes, 98);
}

// The per-unit words are found where the update finds them: a DM load that begins at the
// first program byte is DM20's place for the update, and so for the verify.
TEST(Verify, PerUnitWordsAreSearchedWhereTheUpdateSearches) {
  SyntheticCod cod = UnitProgram();
  cod.dmOffsets[20] = 1;
  PlcHarness plc;
  plc.LoadProgram(cod.Build());
  const VerifyResult result =
      VerifyProgram(plc.session(), PlcHarness::kPortName, PutCodFile(plc.t, "u.cod", cod));
  EXPECT_EQ(result.verdict, VerifyVerdict::Identical) << result.text;
  const auto dm20 = std::find_if(result.perUnit.begin(), result.perUnit.end(),
                                 [](const PerUnitWord& w) { return w.name == "DM20"; });
  ASSERT_NE(dm20, result.perUnit.end()) << result.text;
  EXPECT_EQ(dm20->offset, 2);
}

}  // namespace
}  // namespace velunor::test
