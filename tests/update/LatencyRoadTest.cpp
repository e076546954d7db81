// The carry-over road against a PLC that answers late, as one with a long scan time does,
// on every line model in virtual time: whatever the latency, every value the PLC ends with
// is the instrument's own, or the file's with a change-list line saying the old value could
// not be read; a run never ends in success with any other value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CodTestFiles.h"
#include "PlcHarness.h"
#include "sim/SyntheticCod.h"
#include "app/SerialDialog.h"
#include "app/Wizard.h"
#include "app/WizardPages.h"
#include "core/ControlIds.h"
#include "update/RunOutcome.h"

namespace velunor::test {
namespace {

constexpr int kSerial = 1234;
constexpr std::uint16_t kOldRelay3000 = 0x0F0F;
constexpr std::uint16_t kOldRelay3100 = 0x0F0F;
constexpr std::uint16_t kOldT48 = 77;

std::uint16_t OldDmValue(int dm) { return static_cast<std::uint16_t>(4000 + 37 * dm); }

// The operator goes on wherever the updater lets them: No to "Abort programming?", Ignore
// to a failed greeting, the plate's number in the serial dialog.
class GoingOnOperator : public ScriptedDesktop {
 public:
  int MessageBox(const MessageBoxRequest& request) override {
    boxes.push_back(request);
    switch (request.buttons) {
      case MbButtons::YesNo: return kIdNo;
      case MbButtons::YesNoCancel: return kIdYes;
      case MbButtons::AbortRetryIgnore: return kIdIgnore;
      case MbButtons::Ok:
      case MbButtons::OkCancel: return kIdOk;
    }
    return kIdOk;
  }
  int RunModalDialog(DialogModel& dialog) override {
    dialogsRun.push_back(dialog.TemplateId());
    dialog.Init();
    dialog.Activate();
    if (dialog.TemplateId() == kSerialDialogTemplate) {
      dialog.SetText(kSerialEditId, std::to_string(kSerial));
      dialog.Command(kSerialNextId);
    }
    if (!dialog.Ended()) dialog.Close();
    return dialog.Result();
  }
};

struct LatencyRun {
  PlcHarness plc;
  GoingOnOperator desktop;
  SyntheticCod instrument;
  SyntheticCod file = FactoryProgram();

  LatencyRun(LineModel line, std::uint32_t latencyMs) {
    instrument.size = 1500;
    instrument.fillerSeed = 7;
    instrument.serial = kSerial;
    for (auto& [dm, value] : instrument.dms) value = OldDmValue(dm);
    instrument.relay3000 = kOldRelay3000;
    instrument.relay3100 = kOldRelay3100;
    instrument.t48 = kOldT48;
    plc.LoadProgram(instrument.Build());
    plc.peer.SetLine(line);
    plc.peer.latencyMs = latencyMs;
    plc.session().AttachDesktop(desktop);
    WriteFileBytes(plc.t.ProgramFile("velunor-updater.cod"), AsText(file.Build()));
    plc.state().options.overwriteSettings = false;
    plc.state().link.portName.clear();
    InitMainWindow(plc.session());
  }

  void Run() {
    WizardNext(plc.session());
    if (plc.state().wizard.wizardState == WizardState::Ready) WizardNext(plc.session());
  }

  bool Listed(const std::string& name) const {
    return plc.t.session.state.image.ChangeList.find(name + " - error reading of old value!") !=
           std::string::npos;
  }

  // The PLC holds `held` where the instrument held `old` and the file holds `fresh`.
  void ExpectCarried(const std::string& name, int held, int old, int fresh) {
    if (held == old) return;
    EXPECT_TRUE(held == fresh && Listed(name))
        << name << ": the PLC holds " << held << ", the instrument held " << old
        << ", the file holds " << fresh << "\n" << plc.state().image.ChangeList;
  }
};

std::uint16_t RelayWord(const PlcPeer& peer) {
  std::uint16_t word = 0;
  for (int k = 0; k < 16; ++k) {
    if (peer.Relay(3100 + k)) word = static_cast<std::uint16_t>(word | (1u << k));
  }
  return word;
}

// A PLC that answers within a second is served (the text commands await a late reply that
// long); one of 1.2 s or more cannot be, and the run must end in a failure.
constexpr std::uint32_t kServedLatencyMs = 600;
constexpr std::uint32_t kLatencies[] = {0, 20, 50, 80, 90, 95, 100, 105, 110, 111, 120,
                                        150, 200, 250, 300, 600, 1200, 2500};

TEST(LatencyRoad, EveryCarriedValueIsTheInstrumentsOrListedOnEveryLine) {
  for (LineModel line : kAllLineModels) {
    for (std::uint32_t latency : kLatencies) {
      SCOPED_TRACE(std::string(LineModelName(line)) + " " + std::to_string(latency) + " ms");
      LatencyRun r(line, latency);
      r.Run();
      const PlcPeer& peer = r.plc.peer;
      const bool ok = r.plc.state().record.runOutcome == outcome::kOk;
      // Within the late-reply limit the PLC is served; beyond it the run fails clearly.
      EXPECT_EQ(ok, latency <= kServedLatencyMs) << r.plc.state().record.runOutcome;
      if (peer.programWrites == 0) {
        EXPECT_FALSE(ok);
        continue;
      }
      EXPECT_EQ(peer.Dm(109), kSerial);
      for (int dm : kCarriedDmNumbers) {
        r.ExpectCarried("DM" + std::to_string(dm), peer.Dm(dm), OldDmValue(dm),
                        SyntheticCod::DefaultDmValue(dm));
      }
      r.ExpectCarried("3000-3015", peer.Dm(100), kOldRelay3000, r.file.relay3000);
      r.ExpectCarried("3100-3115", RelayWord(peer), kOldRelay3100, r.file.relay3100);
      r.ExpectCarried("T48", peer.t48Preset, kOldT48, r.file.t48);
    }
  }
}

// One E1 (what a PLC answers to a command the line damaged) to a read of the carry-over: the
// read is asked again, and the PLC ends with the instrument's own value, listed as read.
TEST(CarryOverRoad, AnE1IsAskedAgainAndTheInstrumentsValueCarried) {
  struct Case {
    const char* name;
    std::vector<std::string> commands;   // each answered E1 once
  };
  const Case cases[] = {
      {"a relay", {"RD 3105"}},
      {"T48", {"RD T48"}},
      {"a carried DM word", {"RD DM25"}},
      {"the relay word 3000-3015", {"RD DM100"}},
      {"all of them", {"RD 3100", "RD 3115", "RD T48", "RD DM21", "RD DM100"}},
  };
  for (LineModel line : kAllLineModels) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " / " + LineModelName(line));
      LatencyRun r(line, 0);
      r.plc.peer.errorOnce.insert(c.commands.begin(), c.commands.end());
      r.Run();
      const PlcPeer& peer = r.plc.peer;
      EXPECT_TRUE(peer.errorOnce.empty());   // every E1 was given
      EXPECT_EQ(r.plc.state().record.runOutcome, outcome::kOk);
      EXPECT_EQ(r.plc.state().image.ChangeList.find("error reading of old value"), std::string::npos)
          << r.plc.state().image.ChangeList;
      for (int dm : kCarriedDmNumbers) EXPECT_EQ(peer.Dm(dm), OldDmValue(dm)) << "DM" << dm;
      EXPECT_EQ(peer.Dm(100), kOldRelay3000);
      EXPECT_EQ(RelayWord(peer), kOldRelay3100);
      EXPECT_EQ(peer.t48Preset, kOldT48);
    }
  }
}

}  // namespace
}  // namespace velunor::test
