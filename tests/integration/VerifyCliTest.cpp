// --verify and --json against velunor-plc-sim over a real pseudo-terminal: an instrument
// holding the same program with another serial number, its verdict and exit status, the
// run record as the last line, and the simulator's trace of every byte the host sent,
// which holds no block that stops, starts or writes the PLC.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "MiniJson.h"
#include "Programs.h"
#include "sim/SyntheticCod.h"
#include "TempDir.h"

#if defined(VELUNOR_UPDATER_CLI_PATH) && defined(VELUNOR_PLC_SIM_PATH)

namespace velunor {
namespace {

using test::ReadFileBytes;
using test::TempDir;

// The host's bytes in the simulator's trace ("<ms> rx <hex> <char>" lines).
std::vector<std::uint8_t> HostBytes(const std::string& trace) {
  std::vector<std::uint8_t> bytes;
  std::istringstream lines(trace);
  std::string ms, direction, hex;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    if (fields >> ms >> direction >> hex && direction == "rx") {
      bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex, nullptr, 16)));
    }
  }
  return bytes;
}

// The data of every block packet in the bytes: SOH, number, its complement, length, data.
std::vector<std::vector<std::uint8_t>> PacketData(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::vector<std::uint8_t>> packets;
  for (std::size_t k = 0; k + 4 < bytes.size(); ++k) {
    if (bytes[k] != 0x01 || (bytes[k + 1] ^ bytes[k + 2]) != 0xFF) continue;
    const std::size_t length = bytes[k + 3];
    if (k + 4 + length > bytes.size()) break;
    packets.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(k + 4),
                         bytes.begin() + static_cast<std::ptrdiff_t>(k + 4 + length));
    k += 3 + length;
  }
  return packets;
}

TEST(CliVerify, SameProgramOtherSerialExitsZeroAndWritesNothing) {
  TempDir dir;
  SyntheticCod instrument;
  instrument.size = 3000;
  instrument.fillerSeed = 5;
  instrument.serial = 2345;
  test::WriteFileBytes(dir.File("instrument.cod"), instrument.BuildString());
  SyntheticCod file = instrument;
  file.serial = 5555;
  test::WriteFileBytes(dir.File("update.cod"), file.BuildString());
  const std::string root = dir.File("root/");
  std::filesystem::create_directories(root);

  const std::string trace = dir.File("trace.txt");
  test::SimulatedPlc plc(dir.path(), "program " + dir.File("instrument.cod") + "\nrunning 1\n",
                         {"--trace", trace});
  ASSERT_TRUE(plc.ready());
  const auto run = test::RunProgram(
      VELUNOR_UPDATER_CLI_PATH, {"--port", plc.link(), "--verify", dir.File("update.cod"), "--json"},
      {{"VELUNOR_ROOT", root}, {"VELUNOR_SETTINGS", dir.File("settings.conf")},
       {"VELUNOR_EXTRA_PORTS", plc.link()}},
      "", 60);
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_NE(run.output.find("Program: same program, these per-unit values"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find(": 2345 / 5555  differs"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Sizes: PLC 2999 program bytes, file 2999 program bytes"),
            std::string::npos);

  // The record, as the last line and in runs.jsonl.
  std::string output = run.output;
  while (!output.empty() && output.back() == '\n') output.pop_back();
  const std::string last = output.substr(output.rfind('\n') + 1);
  const auto record = test::ParseJson(last);
  ASSERT_TRUE(record) << last;
  EXPECT_EQ((*record)["kind"].text, "verify");
  EXPECT_EQ((*record)["outcome"].text, "per-unit-only");
  EXPECT_EQ(ReadFileBytes(root + "runs.jsonl"), last + "\n");

  plc.Stop();
  EXPECT_EQ(plc.Dump().at("writes"), "0");
  EXPECT_EQ(plc.Dump().at("running"), "1");
  const auto packets = PacketData(HostBytes(ReadFileBytes(trace)));
  EXPECT_GE(packets.size(), 8u);   // the read-back's eight commands
  for (const auto& data : packets) {
    ASSERT_FALSE(data.empty());
    EXPECT_NE(data[0], 0x30) << "program write";
    EXPECT_NE(data[0], 0x00) << "stop or start";
  }
}

}  // namespace
}  // namespace velunor

#endif
