#include <gtest/gtest.h>

#include <algorithm>

#include "CodTestFiles.h"
#include "core/ControlIds.h"
#include "image/CarryOver.h"
#include "image/CodFile.h"
#include "image/ParamEditor.h"
#include "image/ReplacedSettings.h"
#include "image/SerialPatch.h"
#include "update/EditParameters.h"
#include "update/SerialNumberQuestion.h"

namespace velunor::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// CarryOver writes the instrument's values into the image, Default keeps the file's settings and
// lists those that get replaced, and Production writes the configuration's flag words and the
// parameter table.
enum class Mode { CarryOver, Default, Production };

// The program under test: every carried DM at its default place except DM21 at image index
// 0x0123; DM27 missing, DM28 in the 5-byte form, DM29 followed by 0x23.
SyntheticCod TestProgram() {
  SyntheticCod cod;
  cod.size = 1000;
  cod.serial = 5555;
  cod.t48 = 0x0102;
  cod.relay3000 = 0x1111;
  cod.relay3100 = 0x2222;
  // File offset 0x0120 puts the opcode at image index 0x0123 and the word at 0x0124 and 0x0125.
  // The change list gives the word's file offset, 0x0121.
  cod.dmOffsets[21] = 0x0123 - 3;
  cod.dms.erase(27);
  cod.dmForms[28] = DmForm::Bare;
  cod.dmForms[29] = DmForm::Tail23;
  return cod;
}

// What the instrument answered: every DM as 1000 + dm, except DM21 (300) and DM24 (failed).
void ReadFromPlc(SessionState& state) {
  for (DmValue& carried : state.readings.carriedDms) {
    // The file's own values are 100 + dm, so 1000 + dm shows at once which side a word came from.
    // 300 needs both bytes of the word, and -1 marks a failed read; it lies outside the 16-bit
    // range, so no real reading can equal it.
    carried.value = carried.dm == 21 ? 300 : carried.dm == 24 ? -1 : 1000 + carried.dm;
  }
  // Zero is a valid reading and must be written like any other; a failed read is -1.
  state.readings.t48Preset = 0;
  // The words read from the PLC, the flag words below and the words in the file are all different,
  // so a test can tell which source was patched in.
  state.readings.plcWord3000 = 0x0ABC;
  state.readings.plcWord3100 = 0x0DEF;
  state.wizard.flagWord3000 = 0x0123;
  state.wizard.flagWord3100 = 0x0456;
  state.readings.serialNumber = 1234;
}

// The image steps in the order and modes the preparation runs them.
void RunImageSteps(TestSession& t, Mode mode) {
  // The ASSERT macros in this helper end only the helper when they fail. The calling test carries
  // on with the failure recorded, so its later checks may fail as a consequence.
  SessionState& state = t.state();
  state.options.productionMode = mode == Mode::Production;
  // Set in production too: there the settings come from the flag words and the parameter table and
  // not from the instrument.
  state.options.overwriteSettings = mode != Mode::CarryOver;
  ASSERT_TRUE(LoadCodFile(t.session));
  ASSERT_TRUE(PatchSerialNumber(t.session));
  if (mode == Mode::Default) ListReplacedSettings(t.session);
  if (mode == Mode::CarryOver) {
    CarryOverSettings(t.session);
    PatchRelayWords(t.session, state.readings.plcWord3000, state.readings.plcWord3100);
  }
  if (mode == Mode::Production) {
    // Building the table already reports parameters that the file lacks, so the DM27 line stands
    // before the relay lines in the change list, while the lines for the table's values come after
    // them.
    BuildParamTable(t.session);
    PatchRelayWords(t.session, state.wizard.flagWord3000, state.wizard.flagWord3100);
    // EditParameters opens the dialog, so the answer must be in place before the call. Next is
    // pressed without typing anything, and the table keeps the file's values.
    t.desktop.OnDialog(kParamDialogTemplate, [](DialogModel& dialog) { dialog.Command(kParamNextId); });
    ASSERT_TRUE(EditParameters(t.session));
    ApplyParamTable(t.session);
  }
  // The frame ends with a sum over the program bytes, and each patch changes some of them, so
  // sealing has to follow the last patch.
  SealImage(t.session);
}

// Reads the operand of a DM's load instruction. DM20 is listed at position 0x0089, so its opcode
// is at file offset 0x0088 and image index 0x008B, and the word starts at 0x008C.
int WordOfDm(TestSession& t, const SyntheticCod& cod, int dm) {
  return ImageWordAt(t, SyntheticCod::ImageIndex(cod.DmOffset(dm)) + 1);
}

// Covers a plain value, a failed read, a DM missing from the file and the other instruction forms
// in one run. A failed read or a missing instruction leaves the image alone but still gets its own
// line in the list.
TEST(CarryOver, CarryOverModeWritesWhatThePlcHolds) {
  TestSession t;
  SyntheticCod cod = TestProgram();
  PutCodFile(t, "a.cod", cod);
  ReadFromPlc(t.state());
  RunImageSteps(t, Mode::CarryOver);

  // 300 is 0x012C, high byte first.
  EXPECT_EQ(t.state().image.ProgramImage[0x124], 0x01);
  EXPECT_EQ(t.state().image.ProgramImage[0x125], 0x2C);
  EXPECT_EQ(WordOfDm(t, cod, 20), 1020);
  EXPECT_EQ(WordOfDm(t, cod, 24), SyntheticCod::DefaultDmValue(24));   // read failed: kept
  EXPECT_EQ(WordOfDm(t, cod, 28), 1028);                               // 5-byte form
  EXPECT_EQ(WordOfDm(t, cod, 29), 1029);                               // 0x23 form
  EXPECT_EQ(WordOfDm(t, cod, 108), 1108);
  EXPECT_EQ(WordOfDm(t, cod, 47), SyntheticCod::DefaultDmValue(47));   // not carried
  EXPECT_EQ(ImageWordAt(t, 100), 0x0000);                              // T48 read as 0
  EXPECT_EQ(ImageWordAt(t, SyntheticCod::ImageIndex(cod.Relay3000Offset()) + 1), 0x0ABC);
  EXPECT_EQ(ImageWordAt(t, SyntheticCod::ImageIndex(cod.Relay3100Offset()) + 1), 0x0DEF);

  EXPECT_EQ(t.state().image.ChangeList,
            "Serial number = 1234  at position 0x0079\r\n"
            "DM20 = 1020 at position 0x0089\r\n"
            "DM21 = 300 at position 0x0121\r\n"
            "DM22 = 1022 at position 0x0099\r\n"
            "DM23 = 1023 at position 0x00A9\r\n"
            "DM24 - error reading of old value!\r\n"
            "DM25 = 1025 at position 0x00C9\r\n"
            "DM26 = 1026 at position 0x00D9\r\n"
            "DM27 - position not found!\r\n"
            "DM28 = 1028 at position 0x00E9\r\n"
            "DM29 = 1029 at position 0x00F9\r\n"
            "DM49 = 1049 at position 0x0129\r\n"
            "DM80 = 1080 at position 0x0139\r\n"
            "DM81 = 1081 at position 0x0149\r\n"
            "DM82 = 1082 at position 0x0159\r\n"
            "DM108 = 1108 at position 0x0169\r\n"
            "T48 =     0 at position 0x0061\r\n"
            "3000-3015 = 0x0ABC at position 0x0179\r\n"
            "3100-3115 = 0x0DEF at position 0x0189\r\n");
  const std::string& body = t.state().report.ReportBody;
  EXPECT_NE(body.find("3000-3015 - 0x0ABC (COD file: 0x1111) <br> \r <!-- @ 0x0179 -->"),
            std::string::npos);
  EXPECT_NE(body.find("3100-3115 - 0x0DEF (COD file: 0x2222) <br> \r <!-- @ 0x0189 -->"),
            std::string::npos);
}

// Real file sizes whose length field, in the frame head, begins a pattern that the first
// program bytes complete. Every search must skip that and find the real instruction; the
// frame head and the first program bytes stay as they are.
struct HeadOverlapCase {
  const char* name;
  int size;
  Bytes headBytes;   // COD file offsets 1 ..
};

const HeadOverlapCase kHeadOverlapCases[] = {
    {"serial at index 2: 6006 bytes, length 0x1775", 6006, {0x55, 0x75, 0x9D, 0x2E}},
    {"serial at index 3: 2072 bytes, length 0x0817", 2072, {0x55, 0x55, 0x75, 0x9D, 0x2E}},
    {"DM20 at index 3: 280 bytes, length 0x0117", 280, {0x55, 0x55, 0x75, 0x44, 0x2E}},
    {"DM20 at index 2: 5900 bytes, length 0x170B", 5900, {0x55, 0x75, 0x44, 0x2E}},
    {"relay 3000 at index 3: 153 bytes, length 0x0098", 153, {0x55, 0x55, 0x2E, 0x91, 0x0B, 0xB8}},
};

// The length field holds size - 1 at image indices 2 and 3. For 6006 bytes it is 0x1775, so 0x17
// at index 2 looks like an opcode, 0x75 and 0x55 pass as its word, and the bytes 0x75 0x9D 0x2E
// complete the pattern. A search that accepted this would patch the length field.
TEST(CarryOver, NoSearchMatchesInTheFrameHead) {
  for (const auto& c : kHeadOverlapCases) {
    SCOPED_TRACE(c.name);
    TestSession t;
    SyntheticCod cod;
    cod.size = c.size;
    cod.headBytes = c.headBytes;
    cod.patternBytesInFiller = true;
    // The default layout does not fit into the files of 280 and 153 bytes, so the items checked
    // below get fixed offsets near the start and the other DMs are left out.
    if (c.size < 1000) {   // room for the items that matter
      cod.dms = {{20, 120}};
      cod.serialOffset = 20;
      cod.dmOffsets[20] = 40;
      cod.relay3000Offset = 60;
      cod.relay3100Offset = 80;
    }
    const Bytes file = cod.Build();
    PutCodFile(t, "a.cod", AsText(file));
    ReadFromPlc(t.state());
    RunImageSteps(t, Mode::CarryOver);

    const Bytes frame = Frame(t);
    // The frame is 4 head bytes, size - 1 program bytes and 2 checksum bytes, which makes size +
    // 5.
    ASSERT_EQ(frame.size(), file.size() + 5);
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 4),
              (Bytes{0x30, 0x01, static_cast<std::uint8_t>((c.size - 1) >> 8),
                     static_cast<std::uint8_t>((c.size - 1) & 0xFF)}));
    EXPECT_EQ(Bytes(frame.begin() + 4, frame.begin() + 4 + static_cast<long>(c.headBytes.size())),
              c.headBytes);
    EXPECT_EQ(ImageWordAt(t, SyntheticCod::ImageIndex(cod.SerialOffset()) + 1), 1234);
    EXPECT_EQ(WordOfDm(t, cod, 20), 1020);
    EXPECT_EQ(ImageWordAt(t, SyntheticCod::ImageIndex(cod.Relay3000Offset()) + 1), 0x0ABC);
    // A match at image index 2 or 3 would be listed at position 0x0000 or 0x0001, since the listed
    // position is the index minus 2. The real items lie far beyond 0x000F.
    EXPECT_EQ(t.state().image.ChangeList.find("at position 0x000"), std::string::npos)
        << t.state().image.ChangeList;
  }
}

// The readings differ from the file almost everywhere, yet the image may differ from the file in
// the serial word alone; the settings are listed but not written.
TEST(CarryOver, DefaultModeChangesOnlyTheSerialWordAndTheChecksum) {
  TestSession t;
  SyntheticCod cod = TestProgram();
  PutCodFile(t, "a.cod", cod);
  const Bytes file = cod.Build();
  ReadFromPlc(t.state());
  t.state().readings.plcWord3000 = 0x1111;   // as the file: not listed
  // 0x2202 and the file's 0x2222 differ in bit 5 only, so the list names the single relay 3105,
  // going from 0 to 1.
  t.state().readings.plcWord3100 = 0x2202;
  RunImageSteps(t, Mode::Default);

  // The file's settings go to the instrument as they are: each one the instrument holds
  // differently is listed, instrument value first, and the hint ends the page's list.
  EXPECT_EQ(t.state().image.ChangeList,
            "Settings of the instrument that the COD file replaces:\r\n"
            "DM20: 1020 -> 120\r\n"
            "DM21: 300 -> 121\r\n"
            "DM22: 1022 -> 122\r\n"
            "DM23: 1023 -> 123\r\n"
            "DM24: not read -> 124\r\n"
            "DM25: 1025 -> 125\r\n"
            "DM26: 1026 -> 126\r\n"
            "DM28: 1028 -> 128\r\n"
            "DM29: 1029 -> 129\r\n"
            "DM49: 1049 -> 149\r\n"
            "DM80: 1080 -> 180\r\n"
            "DM81: 1081 -> 181\r\n"
            "DM82: 1082 -> 182\r\n"
            "DM108: 1108 -> 208\r\n"
            "T48: 0 -> 258\r\n"
            "3100-3115: 0x2202 -> 0x2222 (3105: 0 -> 1)\r\n");
  EXPECT_EQ(TransferPageList(t.state()),
            t.state().image.ChangeList + "\r\nPress \"Transfer\" button to continue");
  // Fourteen DMs, T48 and the 3100 word make sixteen. DM27 is not in the file, so the file
  // replaces nothing there, and the equal 3000 word is left out.
  ASSERT_EQ(t.state().image.replaced.size(), 16u);
  // Entry 4 is DM24, whose failed read stays -1 here and appears as "not read" in the list.
  EXPECT_EQ(t.state().image.replaced[4].instrument, -1);
  EXPECT_EQ(t.state().image.replaced[15].file, 0x2222);
  const std::string& body = t.state().report.ReportBody;
  EXPECT_NE(body.find("<h3> Settings of the instrument that the COD file replaces: </h3>"),
            std::string::npos);
  EXPECT_NE(body.find("DM22 - 1022 -&gt; 122 <br>"), std::string::npos) << body;
  EXPECT_NE(body.find("3100-3115 - 0x2202 -&gt; 0x2222 <br>"), std::string::npos) << body;
  // The program starts after the 4 head bytes and has 999 bytes, the 1000 of the file without its
  // leading byte. The checksum behind it is left out of the comparison.
  Bytes program(t.state().image.ProgramImage.begin() + 4, t.state().image.ProgramImage.begin() + 4 + 999);
  Bytes expected(file.begin() + 1, file.end());
  const int serialWord = cod.SerialOffset() + 1 - 1;   // index in `expected` of the word
  // 1234 is 0x04D2, stored high byte first; plus 1 steps over the opcode and minus 1 allows for
  // the dropped leading byte.
  expected[serialWord] = 1234 >> 8;
  expected[serialWord + 1] = 1234 & 0xFF;
  EXPECT_EQ(program, expected);
}

// The relay words must come from the flag words and not from the PLC readings, and DM21 must keep
// the file's value even though a reading of 300 is at hand.
TEST(CarryOver, ProductionModeWritesTheFlagWordsAndTheEditedParameters) {
  TestSession t;
  SyntheticCod cod = TestProgram();
  PutCodFile(t, "a.cod", cod);
  ReadFromPlc(t.state());
  t.state().wizard.ConfigPages[0].value = 1;
  RunImageSteps(t, Mode::Production);

  EXPECT_EQ(ImageWordAt(t, SyntheticCod::ImageIndex(cod.Relay3000Offset()) + 1), 0x0123);
  EXPECT_EQ(ImageWordAt(t, SyntheticCod::ImageIndex(cod.Relay3100Offset()) + 1), 0x0456);
  EXPECT_EQ(WordOfDm(t, cod, 21), SyntheticCod::DefaultDmValue(21));   // not carried here
  EXPECT_EQ(ImageWordAt(t, 100), 0x0102);
  EXPECT_EQ(t.state().image.ChangeList,
            "Serial number = 1234  at position 0x0079\r\n"
            "DM27: BCR offset - Not found in COD file\r\n"
            "3000-3015 = 0x0123 at position 0x0179\r\n"
            "3100-3115 = 0x0456 at position 0x0189\r\n"
            "DM20: Z offset =   120, (120 @ 0x0089)\r\n"
            "DM22: Transfer Z position =   122, (122 @ 0x0099)\r\n"
            "DM23: Z pitch =   123, (123 @ 0x00A9)\r\n"
            "DM25: Number of levels =   125, (125 @ 0x00C9)\r\n"
            "DM49: Maximum temperature =   149, (149 @ 0x0129)\r\n"
            "DM80: Turn 1 position =   180, (180 @ 0x0139)\r\n"
            "DM81: Turn 2 position =   181, (181 @ 0x0149)\r\n"
            "DM82: Turn out position =   182, (182 @ 0x0159)\r\n"
            "TM48: Maximum showel speed =   258, (258 @ 0x0061)\r\n");
}

// The serial number differs, 1234 against 5555 in the file, and still leaves no line: it is not
// counted as a replaced setting. With no entries the heading is dropped as well, and the page
// shows the hint alone.
TEST(CarryOver, DefaultModeListsNothingWhenTheInstrumentHoldsTheFilesSettings) {
  TestSession t;
  SyntheticCod cod = TestProgram();
  PutCodFile(t, "a.cod", cod);
  for (DmValue& carried : t.state().readings.carriedDms) {
    carried.value = SyntheticCod::DefaultDmValue(carried.dm);
  }
  t.state().readings.t48Preset = 0x0102;
  t.state().readings.plcWord3000 = 0x1111;
  t.state().readings.plcWord3100 = 0x2222;
  t.state().readings.serialNumber = 1234;
  RunImageSteps(t, Mode::Default);
  EXPECT_TRUE(t.state().image.replaced.empty());
  EXPECT_EQ(t.state().image.ChangeList, "");
  EXPECT_EQ(TransferPageList(t.state()), "\r\nPress \"Transfer\" button to continue");
}

// Calls the carry-over step directly, without patching the serial number or sealing, to look at
// the T48 word alone.
TEST(CarryOver, TheT48PresetNotReadKeepsTheFilesValueAndSaysSo) {
  TestSession t;
  SyntheticCod cod = TestProgram();
  PutCodFile(t, "a.cod", cod);
  ReadFromPlc(t.state());
  t.state().readings.t48Preset = -1;
  ASSERT_TRUE(LoadCodFile(t.session));
  CarryOverSettings(t.session);
  EXPECT_EQ(ImageWordAt(t, 100), 0x0102);
  EXPECT_NE(t.state().image.ChangeList.find("T48 - error reading of old value!\r\n"),
            std::string::npos)
      << t.state().image.ChangeList;
}

// The T48 preset's word is COD file offsets 97 and 98: a file of 98 bytes ends at offset 97,
// so its last program byte must stay, and nothing is written or listed for T48.
TEST(CarryOver, TheT48PresetIsWrittenOnlyWhenBothItsBytesAreProgramBytes) {
  struct Case { int size; std::int32_t preset; bool written; const char* line; };
  const Case cases[] = {
      {97, 0x1234, false, nullptr},
      {98, 0x1234, false, nullptr},
      {98, -1, false, nullptr},
      {99, 0x1234, true, "T48 =  4660 at position 0x0061\r\n"},
      {99, -1, false, "T48 - error reading of old value!\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    SCOPED_TRACE(c.preset);
    TestSession t;
    // The filler contains none of the searched instructions, so T48, which is addressed by a fixed
    // offset, is the one setting that can be written here.
    std::string file(static_cast<std::size_t>(c.size), '\xA5');
    file[0] = '\x02';
    PutCodFile(t, "a.cod", file);
    ReadFromPlc(t.state());
    t.state().readings.t48Preset = c.preset;
    ASSERT_TRUE(LoadCodFile(t.session));
    CarryOverSettings(t.session);
    const auto& image = t.state().image.ProgramImage;
    // Each program byte must still be the filler, apart from offsets 97 and 98 where the preset
    // was written. With 98 bytes the last one, offset 97 at image index 100, is checked too.
    for (int k = 1; k < c.size; ++k) {
      const bool t48Byte = c.written && (k == 97 || k == 98);
      if (!t48Byte) {
        EXPECT_EQ(image[k + 3], 0xA5) << "COD file offset " << k;
      }
    }
    if (c.written) {
      EXPECT_EQ(ImageWordAt(t, 100), c.preset);
    }
    const std::string& changes = t.state().image.ChangeList;
    if (c.line == nullptr) {
      // With no room for the word not even a failed read is reported, so the file's size is what
      // decides first.
      EXPECT_EQ(changes.find("T48"), std::string::npos) << changes;
    } else {
      EXPECT_NE(changes.find(c.line), std::string::npos) << changes;
    }
  }
}

// The same bound everywhere the preset's word is used: the production editor's T48 row finds
// it, and the default road's list of replaced settings names it, only when both its bytes
// are program bytes.
TEST(CarryOver, TheT48BoundHoldsInTheParameterTableAndTheReplacedList) {
  struct Case { int size; bool inside; };
  const Case cases[] = {{97, false}, {98, false}, {99, true}, {100, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    TestSession t;
    std::string file(static_cast<std::size_t>(c.size), '\xA5');
    file[0] = '\x02';
    PutCodFile(t, "a.cod", file);
    ReadFromPlc(t.state());
    t.state().readings.t48Preset = 0x1234;   // other than the file's A5A5
    ASSERT_TRUE(LoadCodFile(t.session));

    BuildParamTable(t.session);
    const auto& rows = t.state().image.ParamTable;
    const auto t48 = std::find_if(rows.begin(), rows.end(), [](const ParamEntry& row) {
      return row.name.rfind("TM48", 0) == 0;
    });
    ASSERT_NE(t48, rows.end());
    EXPECT_EQ(t48->matchIndex >= 0, c.inside);
    if (c.inside) {
      EXPECT_EQ(t48->value, 0xA5A5);
    }

    ListReplacedSettings(t.session);
    const auto& replaced = t.state().image.replaced;
    const bool listed = std::any_of(replaced.begin(), replaced.end(),
                                    [](const ReplacedValue& value) { return value.name == "T48"; });
    EXPECT_EQ(listed, c.inside);
  }
}

// The two words are handled independently: a missing instruction or a failed read of one gets its
// line, and the other is still written. When the 3000 load is absent, the synthetic file places
// the 3100 load at its position, 0x0179 in place of 0x0189.
TEST(PatchRelayWords, MissingWordsAndFailedReads) {
  struct Case {
    const char* name;
    bool has3000, has3100;
    std::int32_t word3000;
    std::int32_t word3100;
    std::string changeList;
    std::string entry;
  };
  const Case cases[] = {
      {"3000 missing", false, true, 0x0ABC, 0x0DEF,
       "3000-3015 position not found!\r\n3100-3115 = 0x0DEF at position 0x0179\r\n",
       "3000-3015 position - not found! <br>"},
      {"3100 missing", true, false, 0x0ABC, 0x0DEF,
       "3000-3015 = 0x0ABC at position 0x0179\r\n3100-3115 position not found!\r\n",
       "3100-3115 position - not found! <br>"},
      {"DM100 not read", true, true, -1, 0x0DEF,
       "3000-3015 - error reading of old value!\r\n3100-3115 = 0x0DEF at position 0x0189\r\n",
       "3100-3115 - 0x0DEF (COD file: 0x2222)"},
      {"relays 3100-3115 not read", true, true, 0x0ABC, -1,
       "3000-3015 = 0x0ABC at position 0x0179\r\n3100-3115 - error reading of old value!\r\n",
       "3000-3015 - 0x0ABC (COD file: 0x1111)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestSession t;
    SyntheticCod cod = TestProgram();
    cod.hasRelay3000 = c.has3000;
    cod.hasRelay3100 = c.has3100;
    PutCodFile(t, "a.cod", cod);
    ASSERT_TRUE(LoadCodFile(t.session));
    PatchRelayWords(t.session, c.word3000, c.word3100);
    EXPECT_EQ(t.state().image.ChangeList, c.changeList);
    EXPECT_NE(t.state().report.ReportBody.find(c.entry), std::string::npos) << t.state().report.ReportBody;
    if (c.has3000) {
      // After a failed read the word keeps the file's own value and is not overwritten with -1 cut
      // to 0xFFFF.
      EXPECT_EQ(ImageWordAt(t, SyntheticCod::ImageIndex(cod.Relay3000Offset()) + 1),
                c.word3000 == -1 ? 0x1111 : c.word3000);
    }
    if (c.has3100) {
      EXPECT_EQ(ImageWordAt(t, SyntheticCod::ImageIndex(cod.Relay3100Offset()) + 1),
                c.word3100 == -1 ? 0x2222 : c.word3100);
    }
  }
}

}  // namespace
}  // namespace velunor::test
