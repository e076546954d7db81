// A session that no front end has attached to: every question takes its safe answer, every
// dialog ends cancelled, nothing is chosen; and the roads that ask then stop instead of
// going on.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CodTestFiles.h"
#include "PlcHarness.h"
#include "sim/SyntheticCod.h"
#include "core/ControlIds.h"
#include "core/MessageBoxAnswers.h"
#include "image/CodFile.h"
#include "update/IdentifyAndRead.h"
#include "update/SaveModifiedCod.h"
#include "update/SerialNumberQuestion.h"

namespace velunor::test {
namespace {

struct BoxCase {
  const char* name;
  MbButtons buttons;
  std::optional<int> safeAnswer;
  int answer;
};

const BoxCase kBoxCases[] = {
    {"OK only", MbButtons::Ok, std::nullopt, kIdOk},
    {"OK or Cancel", MbButtons::OkCancel, std::nullopt, kIdCancel},
    {"Yes or No", MbButtons::YesNo, std::nullopt, kIdNo},
    {"Abort? Yes or No", MbButtons::YesNo, kIdYes, kIdYes},
    {"Yes, No or Cancel", MbButtons::YesNoCancel, std::nullopt, kIdCancel},
    {"Abort, Retry or Ignore", MbButtons::AbortRetryIgnore, std::nullopt, kIdAbort},
    {"a safe answer the box lacks", MbButtons::OkCancel, kIdYes, kIdCancel},
};

TEST(HeadlessSession, MessageBoxesTakeTheirSafeAnswer) {
  TestSession t;
  t.session.DetachDesktop();
  for (const BoxCase& c : kBoxCases) {
    SCOPED_TRACE(c.name);
    MessageBoxRequest box{"Text", "Caption", c.buttons, MbIcon::None, MbOwner::MainWindow};
    box.safeAnswer = c.safeAnswer;
    EXPECT_EQ(t.session.desktop().MessageBox(box), c.answer);
  }
  EXPECT_FALSE(t.session.desktop().OpenFile({}).chosen);
}

// Each dialog ends with its Cancel result, whether the application's dialogs are attached
// (the dialog is closed by its close box) or not (it is made already cancelled).
TEST(HeadlessSession, DialogsEndCancelled) {
  const struct {
    int templateId;
    int cancelled;
  } cases[] = {{kSerialDialogTemplate, kSerialCancelId},
               {kConfigDialogTemplate, kConfigEndCancel},
               {kParamDialogTemplate, kParamCancelId}};
  for (const bool withDialogs : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(c.templateId) + (withDialogs ? " attached" : " none"));
      TestSession t;
      t.session.DetachDesktop();
      CancelledDialogs none;
      if (!withDialogs) t.session.AttachDialogs(none);
      EXPECT_EQ(RunDialog(t.session, c.templateId), c.cancelled);
    }
  }
}

// The roads that ask the operator, run without one: each stops where it would have asked.
struct RoadCase {
  const char* name;
  std::function<void(PlcHarness&)> setUp;
  std::function<bool(PlcHarness&)> run;            // the routine's result
  std::function<bool(PlcHarness&)> stoppedThere;   // what shows where it stopped
};

bool NothingSent(PlcHarness& plc) { return plc.Writes().empty(); }

const RoadCase kRoadCases[] = {
    {"warnings during the reading: abort",
     [](PlcHarness& plc) {
       plc.peer.faults.dropAck = 3;
       plc.state().options.repeatExchanges = false;   // the single pass: no second reading
     },
     [](PlcHarness& plc) { return IdentifyAndRead(plc.session()); },
     [](PlcHarness& plc) { return plc.Logged("User abort") && !plc.Logged("S/N"); }},
    {"serial number not readable: no dialog, no serial",
     [](PlcHarness& plc) {
       plc.peer.dm[109] = 0;
       plc.peer.dm[9] = 0;
     },
     [](PlcHarness& plc) { return IdentifyAndRead(plc.session()); },
     [](PlcHarness& plc) { return plc.Count("S/N") == 1 && plc.state().readings.serialNumber == 0; }},
    {"production: the configuration wizard is cancelled",
     [](PlcHarness& plc) { plc.state().options.productionMode = true; },
     [](PlcHarness& plc) { return IdentifyAndRead(plc.session()); }, NothingSent},
    {"another instrument's serial number: not overwritten",
     [](PlcHarness& plc) {
       SyntheticCod cod;
       cod.serial = 4321;
       PutCodFile(plc.t, "other.cod", cod);
       plc.state().readings.serialNumber = 1234;
       ASSERT_TRUE(LoadCodFile(plc.session()));
     },
     [](PlcHarness& plc) { return PatchSerialNumber(plc.session()); },
     [](PlcHarness& plc) { return plc.Logged("Change S/N. User choice") && NothingSent(plc); }},
    {"model folder cannot be created: the save stops",
     [](PlcHarness& plc) {
       SyntheticCod cod;
       PutCodFile(plc.t, "source.cod", cod);
       plc.state().options.productionMode = true;
       plc.state().readings.serialNumber = 2345;
       ASSERT_TRUE(LoadCodFile(plc.session()));
       SealImage(plc.session());
       plc.state().image.exeFolder = plc.t.programDir.path() + "missing/";
     },
     [](PlcHarness& plc) { return SaveModifiedCod(plc.session()); },
     [](PlcHarness& plc) { return !plc.Logged("Saving COD File. CreateFile"); }},
};

TEST(HeadlessSession, RoadsThatAskStopWithoutAnOperator) {
  for (const RoadCase& c : kRoadCases) {
    SCOPED_TRACE(c.name);
    PlcHarness plc;
    SyntheticCod instrument;
    instrument.serial = 1234;
    plc.LoadProgram(instrument.Build());
    plc.session().DetachDesktop();
    c.setUp(plc);
    EXPECT_FALSE(c.run(plc));
    EXPECT_TRUE(c.stoppedThere(plc));
  }
}

}  // namespace
}  // namespace velunor::test
