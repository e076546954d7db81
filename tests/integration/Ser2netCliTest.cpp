// The terminal wizard on network serial ports in real time: velunor-plc-sim on a
// pseudo-terminal behind Debian's ser2net on loopback, reached by rfc2217:// (telnet with
// the COM port option) and by socket:// (raw), once more through a relay that delays every
// segment, and a server killed in the middle of the program write. Checked: exit status,
// what the terminal says, data.upd and the simulator's dump.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "DelayRelay.h"
#include "Programs.h"
#include "Ser2netServer.h"
#include "sim/SyntheticCod.h"
#include "TempDir.h"

#if defined(VELUNOR_UPDATER_CLI_PATH) && defined(VELUNOR_PLC_SIM_PATH)

namespace velunor {
namespace {

using test::ProgramResult;
using test::ReadFileBytes;
using test::Ser2netAccepter;
using test::Ser2netServer;
using test::SimulatedPlc;

constexpr int kCodSize = 1200;   // the smallest program that holds every constant load
constexpr int kInstrumentSerial = 2345;
constexpr int kTimeoutSeconds = 120;
const std::string kTransferAnswers = "n\nt\n";
const std::string kRawNote =
    "a raw TCP port carries bytes only: the device server must itself be set to 9600 baud, "
    "8 data bits, even parity, 1 stop bit, and breaks cannot be sent";

// The instrument on the simulator's pseudo-terminal and ser2net in front of it, with the
// update beside the program as its autostart file.
class Ser2netCli : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Ser2netServer::ProgramPath().empty()) GTEST_SKIP() << "ser2net is not installed";
    program_ = dir_.File("program/");
    root_ = dir_.File("root/");
    std::filesystem::create_directories(program_ + "KVR100");
    std::filesystem::create_directories(root_);
    instrument_.size = kCodSize;
    instrument_.fillerSeed = 21;
    instrument_.serial = kInstrumentSerial;
    test::WriteFileBytes(dir_.File("instrument.cod"), instrument_.BuildString());
    SyntheticCod update;
    update.size = kCodSize;
    update.fillerSeed = 22;
    update.serial = 5555;
    updateBytes_ = update.BuildString();
    serialWord_ = update.SerialOffset() + 1;
    test::WriteFileBytes(program_ + "velunor-updater.cod", updateBytes_);
    test::WriteFileBytes(program_ + "KVR100/KVR_FFFF.COD", updateBytes_);
  }

  // Starts the simulator and ser2net with `accepter` in front of it.
  bool StartLine(Ser2netAccepter accepter) {
    plc_ = std::make_unique<SimulatedPlc>(
        dir_.path(), "program " + dir_.File("instrument.cod") + "\nrunning 1\n");
    if (!plc_->ready()) return false;
    server_ = std::make_unique<Ser2netServer>(dir_.path(), plc_->link(), accepter);
    return server_->ready();
  }

  ProgramResult RunCli(const std::string& url, std::vector<std::string> arguments,
                       const std::string& input, const test::SignalOnOutput* signalOn = nullptr) {
    arguments.insert(arguments.begin(), {"--port", url, "--log"});
    return test::RunProgram(VELUNOR_UPDATER_CLI_PATH, arguments,
                            {{"VELUNOR_ROOT", root_},
                             {"VELUNOR_SETTINGS", dir_.File("settings.conf")},
                             {"VELUNOR_PROGRAM_PATH", program_ + "velunor-updater"}},
                            input, kTimeoutSeconds, signalOn);
  }

  // The update's program with the instrument's serial number in it, without its first byte.
  std::string UpdatedProgram() const {
    std::string expected = updateBytes_;
    expected[serialWord_] = static_cast<char>(kInstrumentSerial >> 8);
    expected[serialWord_ + 1] = static_cast<char>(kInstrumentSerial & 0xFF);
    return expected.substr(1);
  }

  std::map<std::string, std::string> StopAndDump() {
    plc_->Stop();
    return plc_->Dump();
  }
  std::string DumpedProgram() const { return ReadFileBytes(plc_->DumpProgramPath()).substr(1); }

  void ExpectDefaultUpdate(const ProgramResult& run) {
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_NE(run.output.find("Update complete: the new program runs in the PLC.\n"),
              std::string::npos) << run.output;
    const auto dump = StopAndDump();
    EXPECT_EQ(dump.at("writes"), "1");
    EXPECT_EQ(dump.at("running"), "1");
    EXPECT_EQ(dump.at("dm 109"), std::to_string(kInstrumentSerial));
    EXPECT_EQ(DumpedProgram(), UpdatedProgram());
  }

  test::TempDir dir_;
  std::string program_;
  std::string root_;
  SyntheticCod instrument_;
  std::string updateBytes_;
  int serialWord_ = 0;
  std::unique_ptr<SimulatedPlc> plc_;
  std::unique_ptr<Ser2netServer> server_;
};

// A default update through each accepter; the raw one is said once to carry neither line
// settings nor breaks, and the update goes on all the same.
struct AccepterCase {
  const char* name;
  Ser2netAccepter accepter;
  bool raw;
};
void PrintTo(const AccepterCase& c, std::ostream* out) { *out << c.name; }

class Ser2netCliUpdate : public Ser2netCli,
                             public ::testing::WithParamInterface<AccepterCase> {};

TEST_P(Ser2netCliUpdate, DefaultUpdate) {
  ASSERT_TRUE(StartLine(GetParam().accepter)) << (server_ ? server_->Output() : "");
  const ProgramResult run = RunCli(server_->Url(), {}, kTransferAnswers);
  ExpectDefaultUpdate(run);
  const std::string log = ReadFileBytes(root_ + "updater.log");
  const std::size_t said = run.output.find(kRawNote);
  EXPECT_EQ(said != std::string::npos, GetParam().raw) << run.output;
  EXPECT_EQ(log.find(kRawNote) != std::string::npos, GetParam().raw);
  if (GetParam().raw) {
    EXPECT_EQ(run.output.find(kRawNote, said + 1), std::string::npos) << "said more than once";
  }
  // The port the operator gave is remembered as any other.
  EXPECT_NE(ReadFileBytes(dir_.File("settings.conf")).find("Last Port=" + server_->Url()),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Servers, Ser2netCliUpdate,
                         ::testing::Values(AccepterCase{"rfc2217", Ser2netAccepter::Rfc2217, false},
                                           AccepterCase{"raw", Ser2netAccepter::Raw, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The service download through the telnet accepter: data.upd is the PLC's program.
TEST_F(Ser2netCli, ServiceDownloadThroughRfc2217) {
  ASSERT_TRUE(StartLine(Ser2netAccepter::Rfc2217)) << server_->Output();
  const ProgramResult run = RunCli(server_->Url(), {"--download"}, "");
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_NE(run.output.find("Service download complete: the PLC's program is in " + root_ + "data.upd."),
            std::string::npos) << run.output;
  std::string expected = instrument_.BuildString();
  expected[0] = '\x02';
  EXPECT_EQ(ReadFileBytes(root_ + "data.upd"), expected);
  EXPECT_EQ(StopAndDump().at("writes"), "0");
}

// A verify through the raw accepter behind a relay that holds every segment 50 ms (±10 ms)
// each way: the read-back is whole at the first pass, the verdict is "same program, other
// per-unit values".
TEST_F(Ser2netCli, VerifyThroughRawBehindFiftyMillisecondsOfDelay) {
  ASSERT_TRUE(StartLine(Ser2netAccepter::Raw)) << server_->Output();
  test::DelayRelay relay({server_->port(), 50, 10, 25});
  ASSERT_TRUE(relay.listening());
  SyntheticCod file = instrument_;
  file.serial = 5555;
  test::WriteFileBytes(dir_.File("verify.cod"), file.BuildString());
  const ProgramResult run = RunCli(test::LoopbackUrl(Ser2netAccepter::Raw, relay.port()),
                                   {"--verify", dir_.File("verify.cod")}, "");
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_NE(run.output.find("Program: same program, these per-unit values"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find(": 2345 / 5555  differs"), std::string::npos) << run.output;
  // Every opening of the port went through the relay, and the delay cost no repeated reading.
  EXPECT_GE(relay.connectionsAccepted(), 1);
  EXPECT_EQ(ReadFileBytes(root_ + "updater.log").find("attempt 2 of 3"), std::string::npos)
      << ReadFileBytes(root_ + "updater.log");
  const auto dump = StopAndDump();
  EXPECT_EQ(dump.at("writes"), "0");
  EXPECT_EQ(dump.at("running"), "1");
}

// ser2net killed while the program is being written: the run is a lost line (exit status 13,
// not the 4 of a port that never opened) and says the port went away, never that the update
// succeeded, and what it says of the PLC is what the simulator holds: stopped, no accepted
// write, the old program still in it.
TEST_F(Ser2netCli, ServerKilledMidTransferIsAClearFailure) {
  ASSERT_TRUE(StartLine(Ser2netAccepter::Rfc2217)) << server_->Output();
  const test::SignalOnOutput killServer{"Programming PLC... 20%", SIGKILL, 200, server_->pid()};
  const ProgramResult run = RunCli(server_->Url(), {}, kTransferAnswers, &killServer);
  EXPECT_FALSE(run.timedOut) << run.output;
  EXPECT_EQ(run.exitStatus, 13) << run.output;
  EXPECT_EQ(run.output.find("Update complete successfully."), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("went away"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("The PLC is stopped"), std::string::npos) << run.output;
  // The PLC was stopped before the server went: no line may say nothing reached it.
  EXPECT_EQ(run.output.find("nothing was written to the PLC"), std::string::npos) << run.output;
  const auto dump = StopAndDump();
  EXPECT_EQ(dump.at("running"), "0") << run.output;
  EXPECT_EQ(dump.at("writes"), "0") << run.output;
  EXPECT_EQ(DumpedProgram(), instrument_.BuildString().substr(1));
}

}  // namespace
}  // namespace velunor

#endif
