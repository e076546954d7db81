// The finished page of each failing road, in virtual time against the simulated PLC: once
// the boxes are closed the page still says the cause, the PLC's state and the next step,
// and the bar shows no program sent that the PLC did not take.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CodTestFiles.h"
#include "PlcHarness.h"
#include "sim/SyntheticCod.h"
#include "app/Wizard.h"
#include "app/WizardPages.h"
#include "core/ControlIds.h"

namespace velunor::test {
namespace {

struct EndingCase {
  const char* name;
  std::function<void(PlcHarness&)> fault;
  const char* outcome;
  std::string prompt;
  int progress;
};

const EndingCase kEndingCases[] = {
    {"silent", [](PlcHarness& plc) { plc.GoSilent(); }, "no-communication",
     std::string("No communication with PLC on ") + PlcHarness::kPortName +
         "; nothing was written to the PLC. Check that the instrument is switched on and its "
         "cable is plugged into this port, then start the update again.",
     0},
    {"refused write", [](PlcHarness& plc) { plc.peer.faults.refuseProgram = true; }, "write-error",
     "Error during writing program to PLC (3 write attempts were made); the PLC is stopped and "
     "holds its old program (it is unchanged). Run the update again; should the write fail once more, check the cable "
     "before power-cycling the instrument.",
     0},
    {"no restart", [](PlcHarness& plc) { plc.peer.faults.noRestart = true; }, "needs-reboot",
     "The PLC did not answer after the new program was started; the new program was written "
     "and started, but the PLC's state is not known. Power-cycle the instrument, then check "
     "with Verify that it holds the new program.",
     400},
};

TEST(WizardEndings, TheFinishedPageSaysCausePlcStateAndNextStep) {
  for (const EndingCase& c : kEndingCases) {
    SCOPED_TRACE(c.name);
    PlcHarness plc;
    SyntheticCod instrument;
    instrument.serial = 1234;
    plc.LoadProgram(instrument.Build());
    InitMainWindow(plc.session());
    WriteFileBytes(plc.t.ProgramFile("velunor-updater.cod"), AsText(FactoryProgram().Build()));
    c.fault(plc);

    plc.t.desktop.portBoxText = PlcHarness::kPortName;
    WizardNext(plc.session());
    if (plc.state().wizard.wizardState == WizardState::Ready) WizardNext(plc.session());
    ASSERT_EQ(plc.state().wizard.wizardState, WizardState::Finished);
    EXPECT_EQ(plc.state().record.runOutcome, c.outcome);
    EXPECT_EQ(plc.t.desktop.Text(ctl::kHeading), kNotCompleteHeading);
    EXPECT_TRUE(plc.t.desktop.Visible(ctl::kPrompt));
    EXPECT_EQ(plc.t.desktop.Text(ctl::kPrompt), c.prompt);
    EXPECT_EQ(plc.t.desktop.progress, c.progress);

    WizardNext(plc.session());   // Finish: the port page has its own prompt again
    EXPECT_EQ(plc.t.desktop.Text(ctl::kPrompt), "Please select COM port:");
  }
}

}  // namespace
}  // namespace velunor::test
