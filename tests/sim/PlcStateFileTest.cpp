// The simulated PLC's state file and dump.
#include <gtest/gtest.h>

#include "sim/PlcStateFile.h"
#include "sim/SyntheticCod.h"
#include "TempDir.h"
#include "platform/NativePlatform.h"

namespace velunor::test {
namespace {

// The dm 21 line stands above the program line, yet its 5 wins over the 300 the program loads: the
// program has to run before the other lines apply, whatever their order. DM 22 and T48 have no
// line here, so they keep the program's 40 and 77.
TEST(PlcStateFile, ProgramRunsFirstThenTheLinesOverride) {
  TempDir dir;
  SyntheticCod cod;
  cod.dms[21] = 300;
  cod.dms[22] = 40;
  cod.t48 = 77;
  const auto bytes = cod.Build();
  WriteFileBytes(dir.File("p.COD"), std::string(bytes.begin(), bytes.end()));
  // The program is named without a folder and is found beside the state file.
  WriteFileBytes(dir.File("state"),
                 "# instrument 1\n"
                 "dm 21 5\n"
                 "relay 3100 1\r\n"
                 "\n"
                 "program p.COD\n"
                 "running 0\n");
  PlcPeer peer;
  std::string error;
  ASSERT_TRUE(LoadPlcState(dir.File("state"), peer, error)) << error;
  EXPECT_EQ(peer.Dm(21), 5);
  EXPECT_EQ(peer.Dm(22), 40);
  EXPECT_EQ(peer.t48Preset, 77);
  EXPECT_TRUE(peer.Relay(3100));
  EXPECT_FALSE(peer.running);
  // The peer keeps the program without the file's leading byte, hence begin() + 1.
  EXPECT_EQ(peer.program, std::vector<std::uint8_t>(bytes.begin() + 1, bytes.end()));
}

TEST(PlcStateFile, BadLinesAreNamedByNumber) {
  struct Case { const char* text; const char* where; };
  const Case cases[] = {
      {"dm 21\n", ":1: "},
      {"dm 21 70000\n", ":1: "},
      {"t48 5\nrelay 3100 2\n", ":2: "},
      {"running yes\n", ":1: "},
      {"\n\nspeed 5\n", ":3: unknown item 'speed'"},
      {"program missing.cod\n", ":1: cannot read program"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TempDir dir;
    WriteFileBytes(dir.File("state"), c.text);
    PlcPeer peer;
    std::string error;
    EXPECT_FALSE(LoadPlcState(dir.File("state"), peer, error));
    EXPECT_NE(error.find(dir.File("state") + c.where), std::string::npos) << error;
  }
}

TEST(PlcStateFile, DumpReadsBackAsAState) {
  TempDir dir;
  PlcPeer peer;
  peer.LoadCod(std::vector<std::uint8_t>{0x7F, 1, 2, 3});
  peer.dm[9] = 1234;
  peer.relays[3101] = true;
  peer.t48Preset = 300;
  peer.programWrites = 2;
  NativeFileStore files;
  std::string error;
  ASSERT_TRUE(WritePlcDump(files, dir.File("dump"), peer, error)) << error;
  // The leading 0x7F given to LoadCod does not come back: the dump has 0x02 in its place, then the
  // three program bytes.
  EXPECT_EQ(ReadFileBytes(dir.File("dump.cod")), std::string("\x02\x01\x02\x03", 4));
  EXPECT_EQ(ReadFileBytes(dir.File("dump")),
            "program dump.cod\ndm 9 1234\nrelay 3101 1\nt48 300\nrunning 1\nwrites 2\n");
  PlcPeer again;
  ASSERT_TRUE(LoadPlcState(dir.File("dump"), again, error)) << error;
  // Both texts are given the same program name, so a difference can only come from the state of
  // the peers.
  EXPECT_EQ(PlcStateText(again, "dump.cod"), PlcStateText(peer, "dump.cod"));
}

}  // namespace
}  // namespace velunor::test
