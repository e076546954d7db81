// A transfer that a signal interrupts, on the simulated PLC in virtual time: once the
// request comes, not one more byte, purge or break-on reaches the line, the transfer ends
// on its cut line, and the run record and the log say where it stopped and what the PLC
// holds, as far as the run saw it. The request comes as the PLC takes in a given block, the worst moments to lose
// the host.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "PlcHarness.h"
#include "app/Interruption.h"
#include "app/RunRecord.h"
#include "image/CodFile.h"
#include "launch/InterruptibleLine.h"
#include "sim/SyntheticCod.h"
#include "update/RunOutcome.h"
#include "update/TransferProgram.h"

namespace velunor::test {
namespace {

// A signal that comes once `when` holds, noting how many host writes the line had then.
class SignalWhen final : public StopRequest {
 public:
  SignalWhen(std::function<bool()> when, const PlcHarness& plc) : when_(std::move(when)), plc_(plc) {}
  int Signal() const override {
    if (signal_ == 0 && when_()) {
      signal_ = SIGTERM;
      writesAtSignal = plc_.Writes().size();
    }
    return signal_;
  }
  mutable std::size_t writesAtSignal = 0;

 private:
  std::function<bool()> when_;
  const PlcHarness& plc_;
  mutable int signal_ = 0;
};

bool LastBlockBegins(const PlcPeer& peer, std::vector<std::uint8_t> head) {
  if (peer.blocksReceived.empty()) return false;
  const auto& block = peer.blocksReceived.back();
  return block.size() >= head.size() && std::equal(head.begin(), head.end(), block.begin());
}

struct InterruptCase {
  const char* name;
  std::vector<std::uint8_t> blockHead;   // the request comes as the PLC takes this block in
  TransferStage stage;
  int programWrites;
  const char* plcState;   // the beginning of the record's plcState: only what the run saw
};

const InterruptCase kCases[] = {
    // The PLC stopped, but its answer never came back: the run did not see it stop.
    {"while the stop command is answered", {0x00, 0x00}, TransferStage::StopSent, 0,
     "The PLC may be stopped; it holds its old program."},
    {"after the status query", {0x35}, TransferStage::PlcStopped, 0, "The PLC is stopped and holds its old program."},
    {"while the program write is answered", {0x30, 0x01}, TransferStage::WriteSent, 1,
     "The PLC is stopped; it holds its old program, or the new one if the write reached it whole"},
    {"while the start is answered", {0x00, 0x01}, TransferStage::ProgramWritten, 1,
     "The PLC holds the new program and may still be stopped"},
};

TEST(InterruptedTransfer, TheLineIsCutAndTheRunSaysWhatThePlcHolds) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    PlcHarness plc;
    plc.LoadProgram(SyntheticCod{}.Build());
    SyntheticCod fresh;
    fresh.serial = 1234;
    fresh.fillerSeed = 3;
    const std::vector<std::uint8_t> file = fresh.Build();
    const std::string path = plc.t.ProgramFile("new.cod");
    WriteFileBytes(path, std::string(file.begin(), file.end()));
    plc.state().image.codFilePath = path;
    plc.state().readings.serialNumber = 1234;
    ASSERT_TRUE(LoadCodFile(plc.session()));
    SealImage(plc.session());

    SignalWhen signal([&] { return LastBlockBegins(plc.peer, c.blockHead); }, plc);
    plc.session().AttachStopRequest(signal);
    auto open = plc.t.ports.open;
    plc.t.ports.open = [&, open](const std::string& name, std::string& reason) {
      return MakeInterruptible(open(name, reason), plc.t.clock, signal);
    };
    plc.OpenPort();
    BeginRun(plc.session());
    TransferProgram(plc.session());

    ASSERT_NE(signal.Signal(), 0);
    EXPECT_EQ(plc.Writes().size(), signal.writesAtSignal);   // nothing after the request
    EXPECT_EQ(plc.state().record.transferStage, c.stage);
    EXPECT_EQ(plc.peer.programWrites, c.programWrites);
    EXPECT_FALSE(plc.state().record.updateSucceeded);
    EXPECT_EQ(plc.state().record.plcState.rfind(c.plcState, 0), 0u) << plc.state().record.plcState;
    // A write the cut left unanswered is no refused write: no report says it was not written.
    EXPECT_NE(plc.state().record.runOutcome, "write-error");

    FinishRun(plc.session(), {kRunUpdate, "Update is not complete!", plc.state().record.runOutcome, true});
    const std::string text = InterruptionText(plc.state(), kRunUpdate);
    const std::string& record = plc.state().record.runRecord;
    EXPECT_NE(record.find("\"outcome\":\"interrupted\""), std::string::npos) << record;
    EXPECT_NE(record.find("\"heading\":" + JsonString(text)), std::string::npos) << record;
    const auto logged = plc.WithKey(kInterruptedKey);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].text, text);
  }
}

TEST(InterruptedTransfer, EachStageSaysThePlcsState) {
  const std::pair<TransferStage, const char*> kTexts[] = {
      {TransferStage::NotBegun, "interrupted before the transfer: nothing was written to the PLC"},
      {TransferStage::PlcStopped,
       "interrupted during the transfer: the PLC is stopped and holds its old program; run the "
       "update again"},
      {TransferStage::WriteSent, "the new program was not confirmed; run the update again"},
      {TransferStage::ProgramWritten, "the PLC holds the new program but may not be started"},
  };
  SessionState state;
  for (const auto& [stage, text] : kTexts) {
    state.record.transferStage = stage;
    EXPECT_NE(InterruptionText(state, kRunUpdate).find(text), std::string::npos) << text;
  }
  state.record.transferStage = TransferStage::ProgramWritten;
  EXPECT_EQ(InterruptionText(state, kRunVerify),
            "interrupted during the verify: nothing was written to the PLC");
}

}  // namespace
}  // namespace velunor::test
