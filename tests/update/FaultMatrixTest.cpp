// The fault matrix: every fault of the simulated PLC, line noise and a link that goes dead,
// each in each phase of the work (the preparation, the transfer, the service download), in
// the default and the production road, on each line model, all in virtual time. For every
// row: the operation ends within a bounded time, the operator sees the messages meant for
// that situation, success is reported only when the PLC took the program (30 00) and
// answered after its restart, and the log file and the report files are whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "CodTestFiles.h"
#include "ConfigScript.h"
#include "LineFaults.h"
#include "PlcHarness.h"
#include "sim/SyntheticCod.h"
#include "app/ConfigDialog.h"
#include "app/OptionsDialog.h"
#include "app/SerialDialog.h"
#include "app/ServiceDownload.h"
#include "app/Wizard.h"
#include "app/WizardPages.h"
#include "core/ControlIds.h"
#include "image/ParamEditor.h"
#include "log/EventLog.h"

namespace velunor::test {
namespace {

constexpr int kInstrumentSerial = 1234;
constexpr int kProductionSerial = 2345;   // typed at the plate; model folder KVR100/

// Texts the operator can be shown.
const std::string kNoGreeting = "No communication with PLC on /dev/ttyUSB0 ";
const std::string kNoSecondGreeting = "No communication with PLC on /dev/ttyUSB0 \nAbort programming?";
const std::string kErrorsQuestion =
    "There are were errors during reading of PLC\nProgramming this PLC with this computer is "
    "not safe\nIt is STRONGLY recomended to STOP programming\n\nAbort programming?";
const std::string kWarningsQuestion =
    "There are were warnings during reading of PLC\nProgramming this PLC with this computer "
    "probably is not safe\nIt is recomended to stop programming\n\nAbort programming?";
const std::string kWriteError =
    "Error during writing program to PLC!\nThe PLC is stopped and holds its old program (it is "
    "unchanged).\nRun the update again.";
const std::string kWriteErrorStatus =
    "Write failed: the PLC is stopped and holds its old program; run the update again.";
// Where the stop was never confirmed (noise), the PLC may be stopped.
const std::string kWriteErrorMaybeStopped =
    "Error during writing program to PLC!\nThe PLC may be stopped; it holds its old program (it "
    "is unchanged).\nRun the update again.";
const std::string kWriteErrorMaybeStoppedStatus =
    "Write failed: the PLC may be stopped and holds its old program; run the update again.";
const std::string kGone = "The serial port /dev/ttyUSB0 went away.\n";
const std::string kGoneRunsOld = kGone + "The PLC runs its old program.";
const std::string kGoneStoppedOld = kGone + "The PLC is stopped and holds its old program.";
const std::string kGoneDuringWrite =
    kGone + "The PLC is stopped; it holds its old program, or the new one if the write reached "
            "it whole. Run the update again.";
const std::string kGoneNewProgram =
    kGone + "The PLC holds the new program and may still be stopped: power-cycle the instrument.";
const std::string kPowerCycle = "Update completed successfully! \r Please power-cycle instrument";
const std::string kStartUnconfirmed =
    "The PLC's start was not confirmed.\nThe new program was written; the PLC may be stopped. "
    "Power-cycle the instrument, then check with Verify that it holds the new program.";
const std::string kOperationComplete = "Operation complete!";
const std::string kReportFoot = "</body>\r</html> \r";
const std::string kLineLost =
    "No communication with PLC on /dev/ttyUSB0: it left 2 block exchanges in a row unanswered; "
    "its replies had taken up to ";
const std::string kMaybeStoppedOld = "ms.\nThe PLC may be stopped; it holds its old program.";

enum class Phase { Preparation, Transfer, Download };
enum class Road { Default, Production };

const char* PhaseName(Phase phase) {
  switch (phase) {
    case Phase::Preparation: return "preparation";
    case Phase::Transfer: return "transfer";
    case Phase::Download: return "download";
  }
  return "?";
}

// The operator: answers every question so that the work goes on as far as it can (No to
// "Abort programming?", Ignore to the second greeting, OK elsewhere) and records the boxes.
class SteadyOperator : public ScriptedDesktop {
 public:
  int MessageBox(const MessageBoxRequest& request) override {
    boxes.push_back(request);
    switch (request.buttons) {
      case MbButtons::YesNo: return kIdNo;
      case MbButtons::YesNoCancel: return kIdNo;
      case MbButtons::AbortRetryIgnore: return kIdIgnore;
      case MbButtons::Ok:
      case MbButtons::OkCancel: return kIdOk;
    }
    return kIdOk;
  }
};

SyntheticCod InstrumentProgram() {
  SyntheticCod cod;
  cod.size = 1500;
  cod.fillerSeed = 7;
  cod.serial = kInstrumentSerial;
  return cod;
}



// A whole update or a service download against a faulty PLC or line.
struct Rig {
  PlcHarness plc;
  SteadyOperator desktop;
  LineFaults line;
  std::vector<std::uint8_t> instrumentFile = InstrumentProgram().Build();
  std::vector<std::uint8_t> freshFile = FactoryProgram().Build();
  Road road;

  explicit Rig(Road r) : road(r) {
    plc.LoadProgram(instrumentFile);
    plc.t.ports.open = WithLineFaults(plc.t.ports.open, plc.t.clock, line);
    plc.session().AttachDesktop(desktop);
    plc.state().link.portName.clear();
    InitMainWindow(plc.session());
    // The matrix is about the line: a read-back it damaged goes on to the write as the
    // operator chose, without a backup (the stop for want of one is tested on its own).
    plc.state().options.noBackup = true;
    if (road == Road::Default) {
      WriteFileBytes(plc.t.ProgramFile("velunor-updater.cod"), AsText(freshFile));
    } else {
      plc.state().options.productionMode = true;
      plc.peer.dm[109] = 5555;   // a PLC set up in production, not another unit's number
      EnsureFolder(ModelFolder());
      WriteFileBytes(ModelFolder() + "KVR_FFFF.COD", AsText(freshFile));
    }
    // The serial number dialog appears in production and when DM109 cannot be read.
    for (int k = 0; k < 2; ++k) {
      desktop.OnDialog(kSerialDialogTemplate, [](DialogModel& d) {
        d.SetText(kSerialEditId, std::to_string(kProductionSerial));
        d.SetText(kCustomerEditId, "Lab <b>&</b> Co");
        d.Command(kSerialNextId);
      });
    }
    desktop.OnDialog(kConfigDialogTemplate, [this](DialogModel& d) {
      PlayConfigScript(d, plc.state(), "1/1/0/1/1/0/0");
    });
    desktop.OnDialog(kParamDialogTemplate, [](DialogModel& d) { d.Command(kParamNextId); });
  }

  std::string ModelFolder() { return plc.t.ProgramFile("KVR100/"); }
  SessionState& state() { return plc.state(); }
  void Next() { WizardNext(plc.session()); }

  // Port page, operator page in production: up to the preparation.
  void StartPreparation() {
    Next();
    if (road == Road::Production) {
      desktop.portBoxText = "Anna";
      Next();
    }
  }

  void ServiceDownload() {
    desktop.portBoxText = "SV";
    OptionsDialog dialog(plc.session());
    dialog.Init();
    dialog.Command(kOptionsOkId);
    desktop.portBoxText = PlcHarness::kPortName;
    dialog.Command(kOptionsDownloadId);
  }

  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : desktop.boxes) texts.push_back(box.text);
    return texts;
  }
};

// Every line of the log file has the form "%c %u %-28s - %s".
void ExpectLogWhole(PlcHarness& plc) {
  CloseLogFile(plc.session());
  const std::string path = LogFilePath(plc.session());
  const std::string content = ReadFileBytes(path);
  ASSERT_FALSE(content.empty());
  EXPECT_EQ(content.back(), '\n') << "the last line is cut";
  int number = 0;
  for (const std::string& line : ReadLines(path)) {
    ++number;
    if (line.empty()) continue;   // after the last line end
    SCOPED_TRACE("log line " + std::to_string(number) + ": " + line);
    ASSERT_GE(line.size(), 4u);
    EXPECT_TRUE(line[0] == 'E' || line[0] == '!' || line[0] == ' ');
    EXPECT_EQ(line[1], ' ');
    std::size_t k = 2;
    while (k < line.size() && line[k] >= '0' && line[k] <= '9') ++k;
    EXPECT_GT(k, 2u) << "no tick count";
    ASSERT_LT(k, line.size());
    EXPECT_EQ(line[k], ' ');
    const std::string rest = line.substr(k + 1);
    EXPECT_GE(rest.size(), 31u);
    EXPECT_NE(rest.find(" - ", 28), std::string::npos);
    for (char c : line) {
      const auto byte = static_cast<unsigned char>(c);
      EXPECT_TRUE(byte >= 0x20 && byte < 0x80) << "byte " << int(byte) << " in a log line";
    }
  }
}

void ExpectReportWhole(const std::string& path) {
  const std::string document = ReadFileBytes(path);
  if (document.empty()) return;   // not written
  SCOPED_TRACE(path);
  EXPECT_EQ(document.rfind("<html><head> \r", 0), 0u);
  ASSERT_GE(document.size(), kReportFoot.size());
  EXPECT_EQ(document.substr(document.size() - kReportFoot.size()), kReportFoot);
}

// How a row ends.
enum class End {
  NotPrepared,    // the preparation ended; nothing was sent to the PLC's program
  WriteError,     // "Error during writing program to PLC!", the PLC stopped with its old program
  PowerCycle,     // the program went in but the PLC did not answer after its restart
  PortGone,       // "The serial port ... went away", with the state the PLC is left in
  Success,        // "Update complete successfully."
  DownloadDone,   // "Operation complete!", data.upd written
  DownloadNothing,// no program came back: data.upd untouched, the operator told so
  DownloadDamaged,// the program came back damaged: data.upd untouched, the operator told so
  DownloadNotRun, // the port could not be opened: the download ends silently
  DownloadGone,   // the port went away: data.upd untouched, the operator told so
  LineLost,       // the PLC stopped answering block exchanges: the run ended at once, saying
                  // how long its replies had taken and that the PLC may be stopped
  Any,            // noise: any of the update's ends, each with its own messages
};

struct Expect {
  std::vector<std::string> boxes;
  End end;
};

struct FaultRow {
  const char* name;
  Phase phase;
  std::function<void(Rig&)> inject;   // the fault, put in place as its phase begins
  Expect byDefault;
  Expect byProduction;                // unused for the download
  std::function<void(Rig&, Road)> also = nullptr;
};

// Upper bounds of the phases in virtual time: the longest waits the protocol allows for a
// PLC that has stopped answering, with room to spare.
std::uint64_t BoundMs(Phase phase) {
  switch (phase) {
    case Phase::Preparation: return 400000;   // through the transfer that follows
    case Phase::Transfer: return 200000;      // three write attempts
    case Phase::Download: return 360000;      // three read-backs
  }
  return 0;
}

void Silent(Rig& r) { r.plc.peer.faults.silent = true; }
void RefuseProgram(Rig& r) { r.plc.peer.faults.refuseProgram = true; }
void NoRestart(Rig& r) { r.plc.peer.faults.noRestart = true; }
void BadChecksum(Rig& r) { r.plc.peer.faults.badChecksum = true; }
// No ACK for the K-th packet the PLC receives from the phase's start on.
std::function<void(Rig&)> DropAck(int k) {
  return [k](Rig& r) {
    r.plc.peer.faults.dropAck = static_cast<int>(r.plc.PacketsSent().size()) + k;
  };
}
std::function<void(Rig&)> Split(int n) {
  return [n](Rig& r) { r.plc.peer.faults.split = n; };
}
std::function<void(Rig&)> DmError(int dm) {
  return [dm](Rig& r) { r.plc.peer.faults.dmError.insert(dm); };
}
// The link goes dead `afterMs` after the phase begins.
std::function<void(Rig&)> Unplug(std::uint64_t afterMs) {
  return [afterMs](Rig& r) {
    r.line.unplug = true;
    r.line.unplugAtMs = r.plc.NowMs() + afterMs;
  };
}
std::function<void(Rig&)> Noise(std::uint32_t seed, int oneIn) {
  return [seed, oneIn](Rig& r) {
    r.line.noise = true;
    r.line.noiseSeed = seed;
    r.line.noiseOneIn = oneIn;
  };
}
// One random bit flipped in a share of the bytes both ways, the PLC checking parity; with
// `marks` the host's port sees the damaged bytes marked, else as they arrive.
std::function<void(Rig&)> BitNoise(double rate, std::uint64_t seed, bool marks) {
  return [rate, seed, marks](Rig& r) { r.plc.peer.SetNoise({rate, seed, marks}); };
}
// The line delivers a byte every 20 ms on its own (a floating or wrongly wired line).
std::function<void(Rig&)> Chatter(int byte, bool plcSilent) {
  return [byte, plcSilent](Rig& r) {
    r.plc.peer.faults.silent = plcSilent;
    r.line.chatterEveryMs = 20;
    r.line.chatterByte = byte;
    r.line.chatterFromMs = r.plc.NowMs();
    r.line.chatterUntilMs = r.plc.NowMs() + 3600000;   // an hour: a hang shows as such
  };
}

// Runs the row's phase with its fault; the phases before it run on a good PLC.
std::uint64_t RunRow(Rig& r, const FaultRow& row) {
  const std::uint64_t start = r.plc.NowMs();
  if (row.phase == Phase::Download) {
    row.inject(r);
    r.ServiceDownload();
  } else if (row.phase == Phase::Preparation) {
    row.inject(r);
    r.StartPreparation();
    if (r.state().wizard.wizardState == WizardState::Ready) r.Next();
  } else {
    r.StartPreparation();
    EXPECT_EQ(r.state().wizard.wizardState, WizardState::Ready) << "the preparation on a good PLC failed";
    EXPECT_TRUE(r.desktop.boxes.empty());
    row.inject(r);
    r.Next();
  }
  return r.plc.NowMs() - start;
}

// The PLC answered "CC" to a CR after the last start command of the transfer.
bool AnsweredAfterRestart(PlcHarness& plc) {
  bool started = false, answered = false;
  for (const LoggedEvent& event : plc.Log()) {
    if (event.key == "Start PLC") {
      started = true;
      answered = false;
    } else if (started && event.key == "Read CC" && event.text.rfind("43 43 ", 0) == 0) {
      answered = true;
    }
  }
  return answered;
}

End EndOf(Rig& r) {
  const std::string status = r.desktop.Text(ctl::kStatusLine);
  if (r.state().record.updateSucceeded) return End::Success;
  if (status == kWriteErrorStatus || status == kWriteErrorMaybeStoppedStatus) return End::WriteError;
  if (status.starts_with("The serial port /dev/ttyUSB0 went away")) return End::PortGone;
  if (status == "Update complete. PLC needs reboot") return End::PowerCycle;
  if (status.starts_with(kLineLost)) return End::LineLost;
  return End::NotPrepared;
}

void CheckUpdate(Rig& r, Road road, const Expect& expect) {
  const End end = EndOf(r);
  if (expect.end != End::Any) {
    EXPECT_EQ(static_cast<int>(end), static_cast<int>(expect.end));
  }
  // Success only when the PLC took the program and answered after its restart.
  // A write whose confirmation was damaged is sent again, and the PLC takes it again.
  if (r.state().record.updateSucceeded) {
    EXPECT_GE(r.plc.peer.programWrites, 1);
    EXPECT_EQ(AsText(r.plc.peer.program), AsText(std::vector<std::uint8_t>(
                                              r.state().image.ProgramImage.begin() + 4,
                                              r.state().image.ProgramImage.begin() + 4 +
                                                  r.state().image.codByteCount - 1)));
    EXPECT_TRUE(r.plc.peer.running);
    EXPECT_FALSE(r.plc.peer.faults.noRestart);
    EXPECT_TRUE(AnsweredAfterRestart(r.plc));
  }
  EXPECT_EQ(r.state().wizard.wizardState, WizardState::Finished);
  EXPECT_EQ(r.desktop.Text(ctl::kHeading),
            end == End::Success ? kSuccessHeading : kNotCompleteHeading);
  EXPECT_EQ(r.desktop.Text(ctl::kNext), kFinishCaption);
  EXPECT_EQ(r.desktop.cursor, CursorKind::Normal);
  switch (end) {
    case End::Success:
      EXPECT_EQ(r.desktop.Text(ctl::kStatusLine), "PLC programming complete. PLC Ready");
      break;
    case End::PowerCycle:
      EXPECT_GE(r.plc.peer.programWrites, 1);
      EXPECT_EQ(r.desktop.boxes.back().text,
                r.state().record.runCause == "the PLC's start was not confirmed" ? kStartUnconfirmed : kPowerCycle);
      break;
    case End::PortGone:
      EXPECT_LE(r.plc.peer.programWrites, 1);
      // Gone once the transfer had begun, the line was lost with the PLC somewhere on the
      // way; before it, nothing was written and the port is only gone.
      EXPECT_EQ(r.state().record.runOutcome,
                r.state().record.transferStage != TransferStage::NotBegun ? "line-lost" : "no-port");
      break;
    case End::WriteError:
      EXPECT_EQ(r.desktop.boxes.back().text,
                r.state().record.stopConfirmed ? kWriteError : kWriteErrorMaybeStopped);
      EXPECT_EQ(r.desktop.boxes.back().caption, "Update Error");
      break;
    default:
      EXPECT_EQ(r.plc.peer.programWrites, 0);
      break;
  }
  if (expect.end == End::Any) {
    // Each box is one the update can show, the end's own box last.
    const std::vector<std::string> known = {kNoGreeting, kNoSecondGreeting, kErrorsQuestion,
                                            kWarningsQuestion, kWriteError,
                                            kWriteErrorMaybeStopped, kPowerCycle, kStartUnconfirmed};
    for (const std::string& text : r.BoxTexts()) {
      // A line given up says the delay it measured.
      if (text.starts_with(kLineLost)) continue;
      EXPECT_NE(std::find(known.begin(), known.end(), text), known.end()) << text;
    }
  } else if (expect.end == End::LineLost) {
    // The measured delay differs by line: the box begins and ends as given.
    ASSERT_EQ(r.BoxTexts().size(), 1u);
    const std::string box = r.BoxTexts()[0];
    EXPECT_TRUE(box.starts_with(kLineLost)) << box;
    EXPECT_TRUE(box.ends_with(expect.boxes[0])) << box;
  } else {
    EXPECT_EQ(r.BoxTexts(), expect.boxes);
  }
  // Production: a report whenever the transfer reached its end or lost its line, none
  // after a write error; it is the instrument's record only with a ready PLC, else it stays
  // pending.
  if (road == Road::Production) {
    const std::string report = r.ModelFolder() + "KVR_2345.htm";
    const std::string pending = r.ModelFolder() + "KVR_2345.pending.htm";
    const bool lineLostInTransfer =
        end == End::PortGone && r.state().record.transferStage != TransferStage::NotBegun;
    EXPECT_EQ(!ReadFileBytes(report).empty(), end == End::Success);
    EXPECT_EQ(!ReadFileBytes(pending).empty(), end == End::PowerCycle || lineLostInTransfer);
    ExpectReportWhole(r.ModelFolder() + "preview.htm");
    ExpectReportWhole(report);
    ExpectReportWhole(pending);
  }
}

const Expect kPrepNoGreeting{{kNoGreeting}, End::NotPrepared};
const Expect kWriteErrorOnly{{kWriteError}, End::WriteError};
const Expect kWriteErrorMaybeStoppedOnly{{kWriteErrorMaybeStopped}, End::WriteError};
const Expect kPowerCycleOnly{{kPowerCycle}, End::PowerCycle};
const Expect kClean{{}, End::Success};
const Expect kDownloaded{{kOperationComplete}, End::DownloadDone};
const Expect kNothingDownloaded{{}, End::DownloadNothing};
const Expect kDamagedDownload{{}, End::DownloadDamaged};
const Expect kAny{{}, End::Any};
const Expect kGoneBeforeStop{{kGoneRunsOld}, End::PortGone};
const Expect kGoneStopped{{kGoneStoppedOld}, End::PortGone};
const Expect kGoneInWrite{{kGoneDuringWrite}, End::PortGone};
const Expect kGoneAfterWrite{{kGoneNewProgram}, End::PortGone};
const Expect kLineLostBeforeWrite{{kMaybeStoppedOld}, End::LineLost};

void CheckDownload(Rig& r, Expect expect) {
  EXPECT_EQ(r.plc.peer.programWrites, 0);
  EXPECT_EQ(r.desktop.cursor, CursorKind::Normal);
  const std::string dataUpd = r.plc.t.RootFile("data.upd");
  if (expect.end == End::Any) {   // any end, each with its own messages
    const std::vector<std::string> boxes = r.BoxTexts();
    const bool damaged = !boxes.empty() && boxes[0].starts_with(kDamagedProgramText);
    expect = std::ifstream(dataUpd).good() ? kDownloaded
             : damaged                     ? kDamagedDownload
                                           : kNothingDownloaded;
  }
  if (expect.end == End::DownloadNothing || expect.end == End::DownloadDamaged ||
      expect.end == End::DownloadGone) {
    const std::string reason = expect.end == End::DownloadGone
                                   ? "The serial port /dev/ttyUSB0 went away!"
                               : expect.end == End::DownloadNothing ? kNothingReceivedText
                                                                    : kDamagedProgramText;
    EXPECT_EQ(r.BoxTexts(),
              (std::vector<std::string>{reason + "\n" + dataUpd + " was not changed."}));
    EXPECT_EQ(r.desktop.Text(ctl::kStatusLine),
              "Download - " + reason + " " + dataUpd + " was not changed.");
    EXPECT_FALSE(std::ifstream(dataUpd).good());
    return;
  }
  std::vector<std::string> boxes = expect.boxes;
  for (std::string& box : boxes) {
    if (box == kOperationComplete) box += "\n" + dataUpd + " holds the program read from the PLC.";
  }
  EXPECT_EQ(r.BoxTexts(), boxes);
  const bool written = std::ifstream(dataUpd).good();
  if (expect.end == End::DownloadDone) {
    EXPECT_EQ(r.desktop.Text(ctl::kStatusLine), "Download complete");
    EXPECT_TRUE(written);
  } else {
    EXPECT_EQ(r.desktop.Text(ctl::kStatusLine), "PLCOpenComport - Cannot Open /dev/ttyUSB0!");
    EXPECT_FALSE(written);
  }
}

void ExpectDataUpdIsTheProgram(Rig& r, Road) {
  EXPECT_EQ(ReadFileBytes(r.plc.t.RootFile("data.upd")), AsText(r.instrumentFile));
}

const FaultRow kRows[] = {
    {"silent", Phase::Preparation, Silent, kPrepNoGreeting, kPrepNoGreeting},
    // A PLC that falls silent is given up after two unanswered exchanges: its stop was
    // never confirmed.
    {"silent", Phase::Transfer, Silent, kLineLostBeforeWrite, kLineLostBeforeWrite,
     [](Rig& r, Road) { EXPECT_EQ(r.state().record.runOutcome, "no-communication"); }},
    {"silent", Phase::Download, Silent, kNothingDownloaded, {}},

    {"refuse-program", Phase::Preparation, RefuseProgram, kWriteErrorOnly, kWriteErrorOnly,
     [](Rig& r, Road) {   // the PLC stays stopped with its old program
       EXPECT_FALSE(r.plc.peer.running);
       EXPECT_EQ(AsText(r.plc.peer.CodFile()), AsText(r.instrumentFile));
     }},
    {"refuse-program", Phase::Transfer, RefuseProgram, kWriteErrorOnly, kWriteErrorOnly},
    {"refuse-program", Phase::Download, RefuseProgram, kDownloaded, {}, ExpectDataUpdIsTheProgram},

    {"no-restart", Phase::Preparation, NoRestart, kPowerCycleOnly, kPowerCycleOnly},
    {"no-restart", Phase::Transfer, NoRestart, kPowerCycleOnly, kPowerCycleOnly},
    {"no-restart", Phase::Download, NoRestart, kDownloaded, {}, ExpectDataUpdIsTheProgram},

    // The answer packets keep their data though their check byte is wrong.
    // Its answer to the write fails the check-byte test, so 30 00 does not confirm the write.
    {"bad-checksum", Phase::Preparation, BadChecksum,
     {{kWarningsQuestion, kWriteError}, End::WriteError}, kWriteErrorOnly},
    {"bad-checksum", Phase::Transfer, BadChecksum, kWriteErrorOnly, kWriteErrorOnly},
    {"bad-checksum", Phase::Download, BadChecksum, kDownloaded, {}, ExpectDataUpdIsTheProgram},

    // A missing ACK is a warning; the packet itself arrived. The reading with the warning is
    // run again, and the second one is clean.
    {"drop-ack=1", Phase::Preparation, DropAck(1), kClean, kClean},
    {"drop-ack=1", Phase::Transfer, DropAck(1), kClean, kClean},
    {"drop-ack=5", Phase::Transfer, DropAck(5), kClean, kClean},
    {"drop-ack=20", Phase::Transfer, DropAck(20), kClean, kClean},
    {"drop-ack=1", Phase::Download, DropAck(1), kDownloaded, {}, ExpectDataUpdIsTheProgram},

    // Replies and packets in pieces are read once whole.
    {"split=1", Phase::Preparation, Split(1), kClean, kClean},
    {"split=1", Phase::Transfer, Split(1), kClean, kClean},
    {"split=1", Phase::Download, Split(1), kDownloaded, {}, ExpectDataUpdIsTheProgram},
    {"split=3", Phase::Preparation, Split(3), kClean, kClean},
    {"split=3", Phase::Transfer, Split(3), kClean, kClean},
    {"split=3", Phase::Download, Split(3), kDownloaded, {}, ExpectDataUpdIsTheProgram},
    {"split=20", Phase::Preparation, Split(20), kClean, kClean},
    {"split=20", Phase::Transfer, Split(20), kClean, kClean},

    {"dm-error=109", Phase::Preparation, DmError(109), kClean, kClean,
     [](Rig& r, Road road) {   // the serial number dialog takes the plate's number
       if (road == Road::Default) {
         EXPECT_EQ(r.desktop.dialogsRun, (std::vector<int>{kSerialDialogTemplate}));
       }
       EXPECT_EQ(r.state().readings.serialNumber, kProductionSerial);
       EXPECT_EQ(r.plc.peer.Dm(109), kProductionSerial);
     }},
    {"dm-error=25", Phase::Preparation, DmError(25), kClean, kClean,
     [](Rig& r, Road) {
       for (const auto& [dm, value] : r.state().readings.carriedDms) {
         if (dm == 25) {
           EXPECT_EQ(value, -1);
         }
       }
     }},
    {"dm-error=100", Phase::Preparation, DmError(100), kClean, kClean,
     [](Rig& r, Road) { EXPECT_EQ(r.state().readings.plcWord3000, -1); }},
    {"dm-error=109", Phase::Transfer, DmError(109), kClean, kClean},
    {"dm-error=109", Phase::Download, DmError(109), kDownloaded, {}, ExpectDataUpdIsTheProgram},

    {"unplugged before the start", Phase::Preparation, Unplug(0), {{}, End::NotPrepared},
     {{}, End::NotPrepared},
     [](Rig& r, Road) {
       EXPECT_EQ(r.desktop.Text(ctl::kStatusLine), "PLCOpenComport - Cannot Open /dev/ttyUSB0!");
       EXPECT_TRUE(r.plc.Writes().empty());
     }},
    // A port that goes away ends the run at once, saying what state the PLC is left in.
    // Unplugged during the read-back (default) or the parameter reads (production).
    {"unplugged after 2 s", Phase::Preparation, Unplug(2000), kGoneBeforeStop, kGoneBeforeStop},
    // Default: after the program write on every line (its confirmation comes at 19 to 21 s).
    {"unplugged after 22 s", Phase::Preparation, Unplug(22000), kGoneAfterWrite, kClean},
    {"unplugged as the transfer starts", Phase::Transfer, Unplug(0), kGoneBeforeStop,
     kGoneBeforeStop},
    {"unplugged after 1 s", Phase::Transfer, Unplug(1000), kGoneStopped, kGoneStopped},
    {"unplugged after 4 s", Phase::Transfer, Unplug(4000), kGoneInWrite, kGoneInWrite},
    // Unplugged once the program is in.
    {"unplugged after 8 s", Phase::Transfer, Unplug(8000), kGoneAfterWrite, kGoneAfterWrite},
    {"unplugged after 12 s", Phase::Transfer, Unplug(12000), kClean, kClean},
    {"unplugged before the download", Phase::Download, Unplug(0), {{}, End::DownloadNotRun}, {}},
    {"unplugged after 3 s", Phase::Download, Unplug(3000), {{}, End::DownloadGone}, {}},

    {"noise 1 in 40, seed 1", Phase::Preparation, Noise(1, 40), kAny, kAny},
    {"noise 1 in 40, seed 2", Phase::Preparation, Noise(2, 40), kAny, kAny},
    {"noise 1 in 40, seed 3", Phase::Preparation, Noise(3, 40), kAny, kAny},
    {"noise 1 in 200, seed 4", Phase::Preparation, Noise(4, 200), kAny, kAny},
    {"noise 1 in 5, seed 5", Phase::Preparation, Noise(5, 5), kAny, kAny},
    {"noise 1 in 40, seed 1", Phase::Transfer, Noise(1, 40), kAny, kAny},
    {"noise 1 in 40, seed 2", Phase::Transfer, Noise(2, 40), kAny, kAny},
    {"noise 1 in 10, seed 3", Phase::Transfer, Noise(3, 10), kAny, kAny},
    {"noise 1 in 200, seed 4", Phase::Transfer, Noise(4, 200), kAny, kAny},
    {"noise 1 in 2, seed 5", Phase::Transfer, Noise(5, 2), kAny, kAny},
    // Noise or chatter may spoil the program's answer: then data.upd keeps what it held.
    {"noise 1 in 40, seed 1", Phase::Download, Noise(1, 40), kAny, {}},
    {"noise 1 in 2, seed 2", Phase::Download, Noise(2, 2), kAny, {}},

    // Bit noise, the line's own checks on or off: any end, never a false success.
    {"bit noise 1e-3, marked, seed 1", Phase::Preparation, BitNoise(1e-3, 1, true), kAny, kAny},
    {"bit noise 1e-3, unmarked, seed 2", Phase::Preparation, BitNoise(1e-3, 2, false), kAny, kAny},
    {"bit noise 3e-3, marked, seed 3", Phase::Transfer, BitNoise(3e-3, 3, true), kAny, kAny},
    {"bit noise 3e-3, unmarked, seed 4", Phase::Transfer, BitNoise(3e-3, 4, false), kAny, kAny},
    {"bit noise 1e-3, marked, seed 5", Phase::Download, BitNoise(1e-3, 5, true), kAny, {}},

    // A line that never stops delivering bytes that are no packet: each exchange gives up
    // after a second without a packet.
    {"chattering line", Phase::Preparation, Chatter(0x00, false), kPrepNoGreeting,
     kPrepNoGreeting},
    {"chattering line", Phase::Transfer, Chatter(0x00, false), kAny, kAny},
    // The line's bytes keep the line from being given up, but no stop was ever confirmed.
    {"chattering line, silent PLC", Phase::Transfer, Chatter(0x00, true), kWriteErrorMaybeStoppedOnly,
     kWriteErrorMaybeStoppedOnly},
    {"chattering line, random bytes", Phase::Transfer, Chatter(-1, true), kWriteErrorMaybeStoppedOnly,
     kWriteErrorMaybeStoppedOnly},
    {"chattering line", Phase::Download, Chatter(0x00, false), kAny, {}},
    {"chattering line, silent PLC", Phase::Download, Chatter(0x00, true), kNothingDownloaded, {}},
};

TEST(FaultMatrix, EveryFaultInEveryPhaseOnEveryLine) {
  for (const FaultRow& row : kRows) {
    for (Road road : {Road::Default, Road::Production}) {
      if (road == Road::Production && row.phase == Phase::Download) continue;
      for (LineModel line : kAllLineModels) {
        SCOPED_TRACE(std::string(row.name) + " / " + PhaseName(row.phase) + " / " +
                     (road == Road::Default ? "default" : "production") + " / " +
                     LineModelName(line));
        Rig r(road);
        r.plc.peer.SetLine(line);
        const std::uint64_t elapsed = RunRow(r, row);
        EXPECT_LE(elapsed, BoundMs(row.phase));
        if (row.phase == Phase::Download) {
          CheckDownload(r, row.byDefault);
        } else {
          CheckUpdate(r, road, road == Road::Default ? row.byDefault : row.byProduction);
        }
        if (row.also) row.also(r, road);
        ExpectLogWhole(r.plc);
      }
    }
  }
}

}  // namespace
}  // namespace velunor::test
