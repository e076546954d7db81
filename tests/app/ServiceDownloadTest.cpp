// The service download: the PLC's program read back into data.upd, and what the operator
// is told.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>

#include "PlcHarness.h"
#include "CodTestFiles.h"
#include "TempDir.h"
#include "app/ServiceDownload.h"
#include "log/LogKeys.h"
#include "plc/BlockProtocol.h"

namespace velunor::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs the download against a simulated PLC and follows its bytes from the command blocks on the
// wire, through the read-back buffer in the session state, to data.upd in the root folder. The
// file is replaced only after a whole answer has arrived and its length field and sum agree. Each
// way of ending has its own DownloadResult, and the tests compare it with the log, the file and
// the message box. Load the program or script the answer before the call, because the download
// runs to its end inside it.
TEST(ServiceDownload, ServiceCallOfTheLargestProgram) {
  PlcHarness plc;
  const Bytes cod = SyntheticCodBytes(19994);
  plc.LoadProgram(cod);
  // A count left from earlier work; the 0 expected at the end shows that the download starts its
  // own count.
  plc.state().readings.errorCount = 3;
  EXPECT_EQ(DownloadToDataUpd(plc.session(), PlcHarness::kPortName), DownloadResult::Written);

  // The eight commands in order.
  const std::vector<Bytes> commands = {{0x53, 0x01}, {0x04}, {0x01}, {0x03},
                                       {0x04},       {0x36}, {0x02}, {0x32, 0x01}};
  EXPECT_EQ(plc.peer.blocksReceived, commands);

  // The answer to 32 01: two leading bytes, 01, N - 1, the program, its sum.
  const SessionState& state = plc.state();
  // The first program byte is not sent, so 19993 bytes travel with two leading bytes, the 01, two
  // length bytes and two sum bytes: 19993 + 7 = 20000, which is the program size plus 6.
  ASSERT_EQ(state.link.readBackLength, 19994u + 6u);
  const Bytes readBack(state.link.ReadBackBuffer.begin(), state.link.ReadBackBuffer.begin() + 20000);
  EXPECT_EQ(readBack[2], 0x01);
  // The length goes high byte first and counts the bytes sent: 19993 is 0x4E19, so 4E and then 19.
  EXPECT_EQ(readBack[3], (19993 >> 8) & 0xFF);
  EXPECT_EQ(readBack[4], 19993 & 0xFF);
  // Program byte 1 lands at answer byte 5, after the leading bytes, the 01 and the length. The
  // last one is at 5 + 19992 = 19997, which puts the sum at 19998 and 19999.
  EXPECT_TRUE(std::equal(cod.begin() + 1, cod.end(), readBack.begin() + 5));
  // Sums the bytes that are sent, so cod[0] is left out. The total can pass 65535, and the answer
  // carries just its low 16 bits.
  unsigned sum = 0;
  for (std::size_t k = 1; k < cod.size(); ++k) sum += cod[k];
  EXPECT_EQ(readBack[19998], (sum >> 8) & 0xFF);
  EXPECT_EQ(readBack[19999], sum & 0xFF);

  Bytes expectedFile = cod;
  // The byte missing from the answer is written as 02, whatever the loaded program had there.
  expectedFile[0] = 0x02;
  const std::string file = ReadFileBytes(plc.t.RootFile("data.upd"));
  EXPECT_EQ(Bytes(file.begin(), file.end()), expectedFile);
  const auto written = plc.WithKey("Writing COD file");
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].text, "19994");

  ASSERT_EQ(plc.t.desktop.boxes.size(), 1u);
  const MessageBoxRequest& box = plc.t.desktop.boxes[0];
  EXPECT_EQ(box.text, "Operation complete!\n" + plc.t.RootFile("data.upd") +
                          " holds the program read from the PLC.");
  EXPECT_EQ(box.caption, kAppTitle);
  EXPECT_EQ(box.icon, MbIcon::Information);
  EXPECT_EQ(box.buttons, MbButtons::Ok);
  EXPECT_EQ(plc.t.desktop.statusHistory.back(), "Download complete");
  EXPECT_EQ(plc.Count(kBlockResultKey), 7);
  EXPECT_EQ(state.readings.errorCount, 0);
  EXPECT_EQ(state.readings.warningCount, 0);
  EXPECT_TRUE(state.link.portHandle);   // left open
}

TEST(ServiceDownload, PortThatCannotBeOpenedEndsSilently) {
  PlcHarness plc;
  // Marks the buffer and its length, so the checks below can tell that a port that fails to open
  // leaves an earlier read-back untouched.
  plc.state().link.ReadBackBuffer[0] = 0x55;
  plc.state().link.readBackLength = 9;
  plc.RefuseOpen("No such file or directory - not found or unplugged");
  EXPECT_EQ(DownloadToDataUpd(plc.session(), PlcHarness::kPortName), DownloadResult::NoPort);
  const auto log = plc.Log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().key, "PLCOpenComport");
  // Without a port no byte may go out, and the operator gets no box; the failure shows in the
  // result and the log.
  EXPECT_TRUE(plc.wire.empty());
  EXPECT_TRUE(plc.t.desktop.boxes.empty());
  EXPECT_EQ(plc.state().link.readBackLength, 9u);
  EXPECT_EQ(plc.state().link.ReadBackBuffer[0], 0x55);
  EXPECT_FALSE(plc.state().link.portHandle);
  EXPECT_FALSE(FileExists(plc.t.RootFile("data.upd")));
}

// A silent PLC sends no program: the previous data.upd must survive, and the operator is
// told that nothing came back rather than "Operation complete!".
TEST(ServiceDownload, SilentPlcLeavesThePreviousFileAndSaysSo) {
  PlcHarness plc;
  plc.GoSilent();
  WriteFileBytes(plc.t.RootFile("data.upd"), "old contents");
  EXPECT_EQ(DownloadToDataUpd(plc.session(), PlcHarness::kPortName),
            DownloadResult::NothingReceived);
  // The length is cleared once the port is open and nothing comes back, unlike the failed open,
  // which keeps the old length.
  EXPECT_EQ(plc.state().link.readBackLength, 0u);
  EXPECT_EQ(ReadFileBytes(plc.t.RootFile("data.upd")), "old contents");
  EXPECT_FALSE(plc.Logged("Writing COD file"));
  // Passes when there is no message at all or when the last one is something else. The left side
  // also guards back(), which must not be called on an empty list.
  EXPECT_FALSE(plc.Logged(key::kMessage) && plc.WithKey(key::kMessage).back().text == "Download complete");
  const std::string expected =
      "No program received from the PLC!\n" + plc.t.RootFile("data.upd") + " was not changed.";
  ASSERT_EQ(plc.t.desktop.boxes.size(), 1u);
  EXPECT_EQ(plc.t.desktop.boxes[0].text, expected);
  EXPECT_EQ(plc.t.desktop.boxes[0].icon, MbIcon::Warning);
  EXPECT_EQ(plc.Log().back().mark, 'E');
  EXPECT_EQ(plc.Log().back().key, "Download");
}

TEST(ServiceDownload, FileTakesTheAnswerBytesWhateverTheLeadingBytes) {
  // n - 6 bytes: 02, then answer bytes 5 .. n-3, whatever bytes 0 to 2 hold.
  PlcHarness plc;
  plc.state().options.repeatExchanges = false;   // one scripted answer: the single pass
  // Length 0003 covers 10 11 12, and their sum is 0x33, so the answer is whole. Only the three
  // leading bytes are odd, and they must not matter. Ten bytes less six gives the four bytes of
  // the file.
  const Bytes answer = {0xA0, 0xA1, 0xA2, 0x00, 0x03, 0x10, 0x11, 0x12, 0x00, 0x33};
  plc.AnswerReadBackWith(answer);
  EXPECT_EQ(DownloadToDataUpd(plc.session(), PlcHarness::kPortName), DownloadResult::Written);
  EXPECT_EQ(plc.state().link.readBackLength, answer.size());
  EXPECT_EQ(ReadFileBytes(plc.t.RootFile("data.upd")), std::string("\x02\x10\x11\x12", 4));
}

// An answer cut short or damaged on the way must not replace the previous download: the
// length field and the 16-bit sum have to agree with the bytes received.
TEST(ServiceDownload, AnAnswerThatIsNotWholeLeavesThePreviousFile) {
  struct Case { const char* name; Bytes answer; };
  // A whole answer is seven bytes longer than its length field says, here 3 + 7 = 10. The first
  // two rows have 9 and 11 bytes. The third has the right size, but its bytes add up to 0x33, not
  // 0x34. In the fourth the sum agrees and only the length is wrong: 0x8003 asks for 32771 bytes
  // where 3 came.
  const Case cases[] = {
      {"one program byte short", {0x00, 0x00, 0x01, 0x00, 0x03, 0x10, 0x11, 0x00, 0x33}},
      {"one byte too many", {0x00, 0x00, 0x01, 0x00, 0x03, 0x10, 0x11, 0x12, 0x13, 0x00, 0x33}},
      {"sum disagrees", {0x00, 0x00, 0x01, 0x00, 0x03, 0x10, 0x11, 0x12, 0x00, 0x34}},
      {"length field damaged", {0x00, 0x00, 0x01, 0x80, 0x03, 0x10, 0x11, 0x12, 0x00, 0x33}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlcHarness plc;
    // Repeating is turned off so that the one scripted answer decides the result.
    plc.state().options.repeatExchanges = false;
    // Known old contents make an unwanted write visible, even one that only empties the file.
    WriteFileBytes(plc.t.RootFile("data.upd"), "old contents");
    plc.AnswerReadBackWith(c.answer);
    EXPECT_EQ(DownloadToDataUpd(plc.session(), PlcHarness::kPortName), DownloadResult::Damaged);
    EXPECT_EQ(ReadFileBytes(plc.t.RootFile("data.upd")), "old contents");
    EXPECT_FALSE(plc.Logged("Writing COD file"));
    ASSERT_EQ(plc.t.desktop.boxes.size(), 1u);
    EXPECT_EQ(plc.t.desktop.boxes[0].text,
              std::string(kDamagedProgramText) + "\n" + plc.t.RootFile("data.upd") +
                  " was not changed.");
    EXPECT_EQ(plc.t.desktop.boxes[0].icon, MbIcon::Warning);
    EXPECT_EQ(plc.Log().back().mark, 'E');
    EXPECT_EQ(plc.Log().back().key, "Download");
  }
}

TEST(ServiceDownload, FileThatCannotBeCreated) {
  PlcHarness plc;
  // The PLC delivers a good program, so the failure can come only from writing the file.
  plc.LoadProgram(SyntheticCodBytes(50));
  // A folder in the way of data.upd.
  ASSERT_TRUE(EnsureFolder(plc.t.RootFile("data.upd/")));
  // A file inside keeps the folder from being empty, so a plain remove could not clear the way for
  // data.upd.
  WriteFileBytes(plc.t.RootFile("data.upd/keep"), "x");
  EXPECT_EQ(DownloadToDataUpd(plc.session(), PlcHarness::kPortName), DownloadResult::WriteFailed);
  const auto error = plc.WithKey("CreateFile");
  ASSERT_EQ(error.size(), 1u);
  EXPECT_EQ(error[0].mark, 'E');
  EXPECT_EQ(error[0].text, "INVALID_HANDLE_VALUE");
  // This entry belongs to a successful write; a failed one logs the CreateFile error in its place.
  EXPECT_FALSE(plc.Logged("Writing COD file"));
  ASSERT_EQ(plc.t.desktop.boxes.size(), 1u);
  EXPECT_EQ(plc.t.desktop.boxes[0].text, std::string(kWriteFailedText) + "\n" +
                                             plc.t.RootFile("data.upd") + " was not changed.");
  EXPECT_EQ(plc.t.desktop.boxes[0].icon, MbIcon::Warning);
}

// A download killed while it wrote leaves ".data.upd.XXXXXX" in the root folder; the next
// download removes it (a fresh one, perhaps a living writer's, stays).
TEST(ServiceDownload, TheNextDownloadRemovesTemporariesLeftByAKilledOne) {
  namespace fs = std::filesystem;
  PlcHarness plc;
  plc.LoadProgram(SyntheticCodBytes(50));
  const std::string stale = plc.t.RootFile(TemporaryOf("data.upd", 1));
  const std::string fresh = plc.t.RootFile(TemporaryOf("data.upd", 2));
  WriteFileBytes(stale, "half a program");
  WriteFileBytes(fresh, "being written");
  // Both files were written a moment ago, so the age of the stale one has to be set by hand, and
  // after its contents, since writing would renew the time. One minute is old enough to be
  // removed; the other keeps its current time and must stay.
  fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::minutes(1));

  EXPECT_EQ(DownloadToDataUpd(plc.session(), PlcHarness::kPortName), DownloadResult::Written);

  EXPECT_FALSE(FileExists(stale));
  EXPECT_TRUE(FileExists(fresh));
  EXPECT_TRUE(FileExists(plc.t.RootFile("data.upd")));
}

}  // namespace
}  // namespace velunor::test
