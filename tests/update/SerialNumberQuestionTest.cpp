/*
 * Checks how the instrument's serial number is put into a loaded COD image, and when the operator
 * has to agree first. One table of cases drives both the full step and the plan that precedes it,
 * so the two cannot drift apart on when a question is due. Each case builds a synthetic COD file,
 * loads it into a fresh session, then sets the mode and the instrument's number, and queues the
 * box answer before the call. The remaining tests fix the question's wording and which of several
 * matching instructions is changed.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "CodTestFiles.h"
#include "image/CodFile.h"
#include "image/SerialPatch.h"
#include "update/SerialNumberQuestion.h"
#include "log/LogKeys.h"
#include "log/StatusTexts.h"

namespace velunor::test {
namespace {

constexpr int kSerialAt = 0x78;                        // COD offset of the instruction
// Image indexes run 3 ahead of COD offsets, and the word follows the instruction's first byte:
// 0x78 + 3 + 1 = 0x7C.
constexpr int kWordIndex = kSerialAt + 3 + 1;          // image index of the serial word
// The reported position is that of the number, one past the instruction: 0x78 + 1 = 0x79.
constexpr const char* kSerialLine = "Serial number = 1234  at position 0x0079\r\n";
// Works as a marker because no button id is 0.
constexpr int kNoAnswer = 0;

enum Mode { Default, CarryOver, Production, AssignSerial };

// One row gives the input and the full expected outcome. An imageWord of -1 means there is no word
// to check, and serialAfter is the reading in the session afterwards, which can differ from
// instrument. The skipBox flag expects the warning that the modification was skipped.
struct SerialCase {
  const char* name;
  SerialForm form;
  int fileSerial;
  int instrument;
  Mode mode;
  int answer;              // kNoAnswer: no question expected
  bool result;
  int imageWord;
  int serialAfter;
  std::string changeList;
  bool skipBox;
};

// A file number of 4321 against 1234 leads to a question except in production mode, while 5555 and
// 5999 are replaced silently. The comparison uses 16 bits: 65536 + 1234 = 66770 has the low word
// 1234, so it counts as the same number, yet the change list shows 66770. Answering No keeps 4321
// in the image and also moves the session's reading to 4321; Cancel leaves both numbers as they
// were and returns false.
const SerialCase kSerialCases[] = {
    {"no pattern", SerialForm::None, 0, 1234, Default, kNoAnswer, true, -1, 1234, "", true},
    {"production mode, other number", SerialForm::Op17Dm109, 4321, 1234, Production, kNoAnswer, true, 1234, 1234, kSerialLine, false},
    {"5555, default mode", SerialForm::Op17Dm109, 5555, 1234, Default, kNoAnswer, true, 1234, 1234, kPressTransferLine, false},
    {"5555, carry-over mode", SerialForm::Op17Dm109, 5555, 1234, CarryOver, kNoAnswer, true, 1234, 1234, kSerialLine, false},
    {"5999, default mode", SerialForm::Op17Dm109, 5999, 1234, Default, kNoAnswer, true, 1234, 1234, kPressTransferLine, false},
    {"5555, assign serial", SerialForm::Op17Dm109, 5555, 1234, AssignSerial, kNoAnswer, true, 1234, 1234, kSerialLine, false},
    {"same number", SerialForm::Op17Dm109, 1234, 1234, CarryOver, kNoAnswer, true, 1234, 1234, kSerialLine, false},
    {"same low 16 bits", SerialForm::Op17Dm109, 1234, 65536 + 1234, CarryOver, kNoAnswer, true, 1234, 65536 + 1234,
     "Serial number = 66770  at position 0x0079\r\n", false},
    {"other number, Yes", SerialForm::Op17Dm109, 4321, 1234, Default, kIdYes, true, 1234, 1234, kPressTransferLine, false},
    {"other number, No", SerialForm::Op17Dm109, 4321, 1234, CarryOver, kIdNo, true, 4321, 4321, "", true},
    {"other number, Cancel", SerialForm::Op17Dm109, 4321, 1234, CarryOver, kIdCancel, false, 4321, 1234, "", false},
    // A result outside the box's buttons agrees to nothing: it cancels as Cancel does.
    {"other number, OK (not a button)", SerialForm::Op17Dm109, 4321, 1234, CarryOver, kIdOk, false, 4321, 1234, "", false},
    {"other number, Ignore (not a button)", SerialForm::Op17Dm109, 4321, 1234, Default, kIdIgnore, false, 4321, 1234, "", false},
    {"0x17 DM9 form", SerialForm::Op17Dm9, 5555, 1234, CarryOver, kNoAnswer, true, 1234, 1234, kSerialLine, false},
    {"0x18 DM109 form", SerialForm::Op18Dm109, 5555, 1234, CarryOver, kNoAnswer, true, 1234, 1234, kSerialLine, false},
    {"0x18 DM9 form", SerialForm::Op18Dm9, 4321, 1234, Production, kNoAnswer, true, 1234, 1234, kSerialLine, false},
};

void SetMode(SessionState& state, Mode mode) {
  // Only CarryOver turns overwriting off; Production and AssignSerial keep it on, so each differs
  // from Default by a single flag.
  state.options.overwriteSettings = mode != CarryOver;
  state.options.productionMode = mode == Production;
  state.options.assignSerial = mode == AssignSerial;
}

// The case's COD file loaded, its mode set and the instrument's number read.
bool LoadCase(TestSession& t, const SerialCase& c) {
  SyntheticCod cod;
  cod.serialForm = c.form;
  cod.serial = static_cast<std::uint16_t>(c.fileSerial);
  cod.serialOffset = kSerialAt;
  // A DM9 load left in the file would match one of the searched forms, and the row without a
  // pattern would then find a number.
  cod.dms.erase(9);
  PutCodFile(t, "a.cod", cod);
  if (!LoadCodFile(t.session)) return false;
  SetMode(t.state(), c.mode);
  t.state().readings.serialNumber = c.instrument;
  return true;
}

// Gives how many forms the search tries before it stops, in its fixed order. With no pattern all
// four are tried, so None falls to the default.
int FormsTried(SerialForm form) {
  switch (form) {
    case SerialForm::Op17Dm109: return 1;
    case SerialForm::Op17Dm9: return 2;
    case SerialForm::Op18Dm109: return 3;
    default: return 4;
  }
}

TEST(PatchSerialNumber, DecisionTable) {
  const std::string notFoundEvents[3] = {
      Event("WR DM109 not found in COD file", "Start looking for DM9"),
      Event("0x17 WR DM109 nor DM9 not found in COD file", "Start looking for 0x18 DM109"),
      Event("0x18 WR DM109 not found in COD file", "Start looking for 0x18 DM9"),
  };
  for (const auto& c : kSerialCases) {
    SCOPED_TRACE(c.name);
    TestSession t;
    ASSERT_TRUE(LoadCase(t, c));
    if (c.answer != kNoAnswer) t.desktop.AnswerBox(c.answer);
    StartEventLog(t);

    EXPECT_EQ(PatchSerialNumber(t.session), c.result);

    if (c.imageWord >= 0) {
      EXPECT_EQ(ImageWordAt(t, kWordIndex), c.imageWord);
    }
    EXPECT_EQ(t.state().readings.serialNumber, c.serialAfter);
    EXPECT_EQ(TransferPageList(t.state()), c.changeList);

    const auto events = LoggedEvents(t);
    auto has = [&](const std::string& e) {
      return std::find(events.begin(), events.end(), e) != events.end();
    };
    // A not-found event is logged for each failed form that has a successor. The 0x18 DM109 form
    // is the third tried, so the first two events appear and the third does not; with no pattern
    // all three appear.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(has(notFoundEvents[k]), k < FormsTried(c.form) - 1);
    EXPECT_EQ(has(Event("S/N in COD file", std::to_string(c.fileSerial))), c.form != SerialForm::None);
    const bool asked = c.answer != kNoAnswer;
    EXPECT_EQ(has(Event("Change S/N. User choice ", std::to_string(c.answer))), asked);
    EXPECT_EQ(has(Event(key::kMessage, kUserBreakText)), !c.result);
    // A true result alone does not mean a write: a missing pattern and the answer No also return
    // true, but with the skip warning.
    const bool written = c.result && !c.skipBox;
    // The event gives the number's position in decimal: 0x79 is 121.
    EXPECT_EQ(has(Event("Modify position found", "121")), written);
    EXPECT_EQ(t.state().report.ReportBody.find("Serial Number - ") != std::string::npos, written);
    if (written) {
      const std::string entry = "Serial Number - " + std::to_string(c.serialAfter) + " (COD file: " +
                                std::to_string(c.fileSerial) + ") <br> \r <!-- (@ 0x0079) -->";
      EXPECT_NE(t.state().report.ReportBody.find(entry), std::string::npos) << t.state().report.ReportBody;
    }

    // The question comes before the skip warning. Answering No produces both, so the index moves
    // on to the second box; with no pattern the warning is the first and only one.
    std::size_t box = 0;
    ASSERT_EQ(t.desktop.boxes.size(), (asked ? 1u : 0u) + (c.skipBox ? 1u : 0u));
    if (asked) {
      const MessageBoxRequest& question = t.desktop.boxes[box++];
      EXPECT_EQ(question.caption, kAppTitle);
      EXPECT_EQ(question.buttons, MbButtons::YesNoCancel);
      EXPECT_EQ(question.icon, MbIcon::Question);
      EXPECT_EQ(question.owner, MbOwner::MainWindow);
      // The fixed numbers hold because every row that expects a question uses 1234 and 4321.
      EXPECT_EQ(question.text, SerialQuestionText(1234, kSerialAt, 4321));
    }
    if (c.skipBox) {
      const MessageBoxRequest& skip = t.desktop.boxes[box];
      EXPECT_EQ(skip.text, "Modification of serial number is skipped");
      EXPECT_EQ(skip.caption, kAppTitle);
      EXPECT_EQ(skip.buttons, MbButtons::Ok);
      EXPECT_EQ(skip.icon, MbIcon::Warning);
      EXPECT_EQ(skip.owner, MbOwner::None);
    }
  }
}

// The plan alone changes nothing and asks nothing: it names the place, the file's number
// and whether the operator must agree, exactly where the whole step asks.
TEST(FindSerialPatch, PlansWithoutAsking) {
  for (const auto& c : kSerialCases) {
    SCOPED_TRACE(c.name);
    TestSession t;
    ASSERT_TRUE(LoadCase(t, c));

    const SerialPatchPlan plan = FindSerialPatch(t.session);

    const bool found = c.form != SerialForm::None;
    // The plan gives the offset of the instruction itself, 0x78, not the 0x79 of the number that
    // the reports show.
    EXPECT_EQ(plan.position, found ? kSerialAt : -1);
    if (found) {
      EXPECT_EQ(plan.fileSerial, c.fileSerial);
      EXPECT_EQ(ImageWordAt(t, kWordIndex), c.fileSerial);
    }
    EXPECT_EQ(plan.needsConfirmation, c.answer != kNoAnswer);
    EXPECT_TRUE(t.desktop.boxes.empty());
    EXPECT_EQ(t.state().readings.serialNumber, c.instrument);
    EXPECT_EQ(t.state().image.ChangeList, "");
  }
}

TEST(PatchSerialNumber, QuestionTextByteForByte) {
  EXPECT_EQ(SerialQuestionText(1234, 0x78, 4321),
            "Serial number of this system is 1234\n but serial number in COD file at position "
            "0x0078 is 4321\n\nYes - leave current machine serial number 1234 \nNo - write "
            "serial number from COD file 4321 \nCancel - cancel programming?");
}

// The order of the forms decides, not the place in the file: the DM9 load comes earlier, at 0x60 -
// 40 = 0x38, but the DM109 form is searched first.
TEST(PatchSerialNumber, OnlyTheDm109InstructionIsPatched) {
  TestSession t;
  SyntheticCod cod;
  // With 5555 no question is due, so no box answer is queued.
  cod.serial = 5555;
  cod.dms[9] = 4444;               // a 0x17 DM9 load, the second form
  cod.dmOffsets[9] = 0x60 - 40;    // before the DM109 one
  PutCodFile(t, "a.cod", cod);
  ASSERT_TRUE(LoadCodFile(t.session));
  t.state().readings.serialNumber = 1234;
  ASSERT_TRUE(PatchSerialNumber(t.session));
  EXPECT_EQ(ImageWordAt(t, SyntheticCod::ImageIndex(cod.SerialOffset()) + 1), 1234);
  EXPECT_EQ(ImageWordAt(t, SyntheticCod::ImageIndex(cod.DmOffset(9)) + 1), 4444);
}

TEST(PatchSerialNumber, OnlyTheFirstOccurrenceIsPatched) {
  TestSession t;
  SyntheticCod cod;
  cod.serial = 5999;
  cod.serialOffset = 0x300;
  std::vector<std::uint8_t> file = cod.Build();
  // A second copy of the instruction further on.
  std::copy(file.begin() + 0x300, file.begin() + 0x306, file.begin() + 0x400);
  // Building the string from iterators keeps the zero bytes in the file.
  PutCodFile(t, "a.cod", std::string(file.begin(), file.end()));
  ASSERT_TRUE(LoadCodFile(t.session));
  t.state().readings.serialNumber = 2000;
  ASSERT_TRUE(PatchSerialNumber(t.session));
  // COD offset 0x300 becomes image index 0x304 by the same 3 + 1 step, and the copy at 0x400
  // becomes 0x404.
  EXPECT_EQ(ImageWordAt(t, 0x304), 2000);
  EXPECT_EQ(ImageWordAt(t, 0x404), 5999);
}

}  // namespace
}  // namespace velunor::test
