#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSession.h"
#include "core/ControlIds.h"
#include "log/EventLog.h"
#include "log/LogKeys.h"

namespace velunor {
namespace {

using test::ReadLines;
using test::TestSession;

// Closes the log before reading it, so a LogEvent after this call has to open the file again. A
// test that wants the file while the log is still open calls ReadLines itself.
std::vector<std::string> LogLines(TestSession& t) {
  CloseLogFile(t.session);
  return ReadLines(LogFilePath(t.session));
}

// The 54 characters are a mark and a blank (2), the ticks and a blank (5), the key padded to 28, "
// - " (3), three bytes as hex with a blank after each (9), "  | " (4) and the same bytes as
// characters (3). The carriage return has no printable form, so it shows as a dot.
TEST(EventLog, WorkedExampleLogLine) {
  TestSession t;
  t.state().options.logToFile = true;
  const std::uint8_t cr[] = {0x43, 0x52, 0x0D};
  LogEvent(t.session, EV_SEND, "Send CR", std::span<const std::uint8_t>(cr));
  const auto lines = LogLines(t);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "  5000 Send CR                      - 43 52 0D   | CR.");
  EXPECT_EQ(lines[0].size(), 54u);
  EXPECT_EQ(t.desktop.Text(ctl::kStatusLine), "");
  EXPECT_EQ(t.state().report.ReportBody, "");
}

TEST(EventLog, ErrorShowsOnStatusLineAndIsMarked) {
  TestSession t;
  t.state().options.logToFile = true;
  LogEvent(t.session, EV_ERROR, "Read answer", "PLC read timeout!");
  EXPECT_EQ(t.desktop.Text(ctl::kStatusLine), "Read answer - PLC read timeout!");
  const auto lines = LogLines(t);
  ASSERT_EQ(lines.size(), 1u);
  // rfind with position 0 can only match at the very start, so a result of 0 means "begins with".
  EXPECT_EQ(lines[0].rfind("E 5000 Read answer", 0), 0u);
  EXPECT_EQ(t.state().readings.errorCount, 1);
  EXPECT_EQ(t.state().readings.warningCount, 0);
}

TEST(EventLog, WarningIsMarkedAndCountedButNotShown) {
  TestSession t;
  t.state().options.logToFile = true;
  LogEvent(t.session, EV_WARNING, "PLCSession", "Not received 6 after packet");
  EXPECT_EQ(t.desktop.Text(ctl::kStatusLine), "");
  EXPECT_EQ(t.state().readings.warningCount, 1);
  EXPECT_EQ(LogLines(t).at(0).rfind("! 5000 PLCSession", 0), 0u);
}

// Two @ signs leave the entry open, so the next one follows on the same report line; one @ ends it
// with the break. With no text given, the value is printed, here 0.
TEST(EventLog, RunOnEntryThenReportLine) {
  TestSession t;
  LogEvent(t.session, EV_INFO, "@@Errors", kNoText, 0);
  LogEvent(t.session, EV_INFO, "@Warnings", kNoText, 0);
  EXPECT_EQ(t.state().report.ReportBody, "Errors - 0 Warnings - 0 <br> \r ");
}

// Every case starts from an empty body and a blank status line.
struct ReportCase {
  const char* name;
  const char* key;
  // An absent text is passed as kNoText and differs from an empty one: "@Key" prints "Key - -1"
  // for absent text with -1, but only "Key" for empty text.
  std::optional<std::string> text;
  std::int32_t value;
  std::string body;          // ReportBody afterwards
  std::string status;        // status line afterwards
  bool logged;               // a log line is written
};

// Command keys match exactly, so "message" and "Message " are plain labels: logged, but with no
// effect on report or status line. Up to two @ signs are taken off as prefix; a third belongs to
// the label. Cell and entry text is escaped for HTML and a tag goes in raw. A comment has its
// hyphens spaced apart, because "--" could end it early: "a--b---c" becomes "a- -b- - -c".
const ReportCase kReportCases[] = {
    {"message with @", key::kReportMessage, "Ready", -1, "Message - Ready <br> \r ", "Ready", true},
    {"message is a command", key::kMessage, "Ready", -1, "", "Ready", true},
    {"lower case is a label", "message", "Ready", -1, "", "", true},
    {"trailing blank is a label", "Message ", "Ready", -1, "", "", true},
    {"row with @", key::kReportRow, "", -1, "<tr> ", "", false},
    {"row without @", key::kRow, "", -1, "<tr> ", "", false},
    {"end row", key::kEndRow, "", -1, "</tr>\r", "", false},
    {"cell", key::kReportCell, "Customer", -1, "  <td> Customer </td>  ", "", false},
    {"header", key::kReportHeader3, "COD File Modifications", -1, "<h3> COD File Modifications </h3>\r", "", false},
    {"comment", key::kReportComment, "Original COD File", -1, "<!-- Original COD File -->", "", false},
    {"tag stays raw", key::kReportTag, "<b>", -1, "<b>", "", false},
    {"end table", key::kReportEndTable, "", -1, "</table>", "", false},
    {"line break", key::kBr, "", -1, "<br>\r", "", false},
    {"third @ is kept", "@@@Key", "x", -1, "@Key - x ", "", true},
    {"empty text, line", "@Key", "", -1, "Key <br> \r ", "", true},
    {"empty text, run-on", "@@Key", "", -1, "Key", "", true},
    {"absent text and -1", "@Key", std::nullopt, -1, "Key - -1 <br> \r ", "", true},
    {"cell text is escaped", key::kCell, "a<b>&\"c\"", -1, "  <td> a&lt;b&gt;&amp;&quot;c&quot; </td>  ", "", false},
    {"comment breaks --", key::kComment, "a--b---c", -1, "<!-- a- -b- - -c -->", "", false},
    {"entry is escaped", "@Customer", "<i>", -1, "Customer - &lt;i&gt; <br> \r ", "", true},
    {"entry keeps ISO 8859-1 letters", "@Operator", "J\xF6rg M\xFCller\x01", -1,
     "Operator - J\xF6rg M\xFCller. <br> \r ", "", true},
};

TEST(EventLog, PrefixesAndCommandKeys) {
  for (const auto& c : kReportCases) {
    SCOPED_TRACE(c.name);
    TestSession t;
    t.state().options.logToFile = true;
    if (c.text) {
      LogEvent(t.session, EV_INFO, c.key, std::string_view(*c.text), c.value);
    } else {
      LogEvent(t.session, EV_INFO, c.key, kNoText, c.value);
    }
    EXPECT_EQ(t.state().report.ReportBody, c.body);
    EXPECT_EQ(t.desktop.Text(ctl::kStatusLine), c.status);
    EXPECT_EQ(LogLines(t).size(), c.logged ? 1u : 0u);
  }
}

// Every command key, given the text "x" and the value 3. A key LogEvent does not take for a
// command would be written as a log line under its name and change nothing else.
struct CommandCase {
  const char* key;
  std::string bodyStart;     // ReportBody afterwards begins with this ("" : stays empty)
  std::string status;
  std::string heading;
  // The display starts at 0, so setting the position to 3 and advancing it by 3 both end at 3.
  int progress;
  bool logged;
};

// The progress keys use only the value, and the break, row and end keys ignore the text "x".
// Message and title are the two commands that also leave a log line. The table entry gives just
// the start of its long head.
const CommandCase kCommandCases[] = {
    {key::kMessage, "", "x", "", 0, true},
    {key::kTitle, "", "", "x", 0, true},
    {key::kSetProgress, "", "", "", 3, false},
    {key::kProgress, "", "", "", 3, false},
    {key::kHeader3, "<h3> x </h3>\r", "", "", 0, false},
    {key::kTag, "x", "", "", 0, false},
    {key::kComment, "<!-- x -->", "", "", 0, false},
    {key::kTable, "<table width=\"90%\"", "", "", 0, false},
    {key::kEndTable, "</table>", "", "", 0, false},
    {key::kBr, "<br>\r", "", "", 0, false},
    {key::kRow, "<tr> ", "", "", 0, false},
    {key::kEndRow, "</tr>\r", "", "", 0, false},
    {key::kCell, "  <td> x </td>  ", "", "", 0, false},
};

TEST(EventLog, EveryCommandKeyIsTakenAsACommand) {
  for (const auto& c : kCommandCases) {
    SCOPED_TRACE(c.key);
    TestSession t;
    t.state().options.logToFile = true;
    LogEvent(t.session, EV_INFO, c.key, "x", 3);
    // An empty prefix matches any body, so the begins-with check below would pass whatever was
    // written; an empty body has to be compared outright.
    if (c.bodyStart.empty()) {
      EXPECT_EQ(t.state().report.ReportBody, "");
    } else {
      EXPECT_EQ(t.state().report.ReportBody.rfind(c.bodyStart, 0), 0u) << t.state().report.ReportBody;
    }
    EXPECT_EQ(t.desktop.Text(ctl::kStatusLine), c.status);
    EXPECT_EQ(t.desktop.Text(ctl::kHeading), c.heading);
    EXPECT_EQ(t.desktop.progress, c.progress);
    EXPECT_EQ(LogLines(t).size(), c.logged ? 1u : 0u);
  }
}

TEST(EventLog, ParameterTableHead) {
  TestSession t;
  LogEvent(t.session, EV_INFO, key::kReportTable, "");
  // The exact length guards the whole fixed head against accidental edits, while the two checks
  // after it cover only its start and one column title.
  EXPECT_EQ(t.state().report.ReportBody.size(), 285u);
  EXPECT_EQ(t.state().report.ReportBody.rfind("<table width=\"90%\" border=\"1\"", 0), 0u);
  EXPECT_NE(t.state().report.ReportBody.find("<b>Default Value</b>"), std::string::npos);
}

// The value text as it appears after " - " in the log line.
std::string LoggedValue(TestSession& t) {
  // Cuts at the first " - ", so a value that contains the same separator stays whole. The early
  // return matters because back() on an empty vector is undefined.
  const auto lines = LogLines(t);
  if (lines.empty()) return "<no line>";
  return lines.back().substr(lines.back().find(" - ") + 3);
}

TEST(EventLog, ValueTexts) {
  struct Case {
    const char* name;
    std::optional<std::string> text;
    std::int32_t value;
    std::string expected;
  };
  // Every third byte is zero and the rest are letters, so a dump that stopped at the first zero
  // byte would come out empty.
  std::string block(150, '\0');
  for (int k = 0; k < 150; ++k) block[k] = static_cast<char>(k % 3 == 0 ? 0 : 'A' + k % 26);
  std::string expectedBlock;
  std::string expectedChars;
  // Only the first 100 of the 150 bytes are expected. Byte 0 gives "00 " and a dot, byte 1 gives
  // "42 " and B.
  for (int k = 0; k < 100; ++k) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X ", static_cast<unsigned char>(block[k]));
    expectedBlock += hex;
    expectedChars += block[k] == 0 ? '.' : block[k];
  }
  // With text present, -1 prints it as a string, control and high bytes as dots. A value of 0 or
  // more is the number of bytes to dump, so "abc" with 0 leaves only the separator. The three-byte
  // block needs its explicit length, since a bare literal would end at its leading zero.
  const Case cases[] = {
      {"string", "PLC read timeout!", -1, "PLC read timeout!"},
      {"control and high bytes", "a\r\nb\xE4", -1, "a..b."},
      {"absent text, -1", std::nullopt, -1, "-1"},
      {"absent text, number", std::nullopt, 512, "512"},
      {"negative number", std::nullopt, -3, "-3"},
      {"text with value 0", "abc", 0, "  | "},
      {"zero bytes in a block", std::string("\0C\0", 3), 3, "00 43 00   | .C."},
      {"150-byte block shows 100", block, 150, expectedBlock + "  | " + expectedChars},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestSession t;
    t.state().options.logToFile = true;
    if (c.text) {
      LogEvent(t.session, EV_RECEIVE, "Key", std::string_view(*c.text), c.value);
    } else {
      LogEvent(t.session, EV_RECEIVE, "Key", kNoText, c.value);
    }
    EXPECT_EQ(LoggedValue(t), c.expected);
  }
}

// Where the platform shows paths with backslashes, the log and the report do too; a byte
// dump is shown as it came.
TEST(EventLog, PathsAreShownWithThePlatformsSeparator) {
  const struct {
    char separator;
    const char* logged;
    const char* reported;
  } cases[] = {
      {'/', "C:/Users/J.rg/velunor-updater.exe", "Utilty - C:/Users/J\xF6rg/velunor-updater.exe <br> \r "},
      {'\\', "C:\\Users\\J.rg\\velunor-updater.exe",
       "Utilty - C:\\Users\\J\xF6rg\\velunor-updater.exe <br> \r "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.separator);
    TestSession t;
    t.session.platform.shownPathSeparator = c.separator;
    t.state().options.logToFile = true;
    LogEvent(t.session, EV_INFO, "@Utilty", "C:/Users/J\xF6rg/velunor-updater.exe");
    const std::uint8_t bytes[] = {'C', ':', '/', 'a'};
    LogEvent(t.session, EV_RECEIVE, "Bytes", std::span<const std::uint8_t>(bytes));
    EXPECT_EQ(t.state().report.ReportBody, c.reported);
    const auto lines = LogLines(t);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(std::string("Utilty ")), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(std::string(" - ") + c.logged), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("43 3A 2F 61   | C:/a"), std::string::npos) << lines[1];
  }
}

// The line end turns into two dots on the status line, so the replacement must be made on a copy
// and not in the caller's string.
TEST(EventLog, CallersTextIsNotChanged) {
  TestSession t;
  std::string text = "line\r\n";
  LogEvent(t.session, EV_ERROR, "Key", text);
  EXPECT_EQ(text, "line\r\n");
  EXPECT_EQ(t.desktop.Text(ctl::kStatusLine), "Key - line..");
}

TEST(EventLog, ProgressAndTitle) {
  TestSession t;
  LogEvent(t.session, EV_INFO, key::kSetProgress, kNoText, 10);
  LogEvent(t.session, EV_INFO, key::kProgress, kNoText, 2);
  EXPECT_EQ(t.desktop.progress, 12);
  // Spoils the displayed value on purpose. An advance of 0 must bring back 12, which shows that
  // the position is kept in the report state and the display is only written from it.
  t.desktop.progress = -99;
  LogEvent(t.session, EV_INFO, key::kProgress, kNoText, 0);
  EXPECT_EQ(t.desktop.progress, 12);
  EXPECT_EQ(t.state().report.progressPosition, 12);
  LogEvent(t.session, EV_INFO, key::kTitle, "Update in progress...");
  EXPECT_EQ(t.desktop.Text(ctl::kHeading), "Update in progress...");
}

// The report body and the progress position belong to the session, so they must go on changing
// when there is no desktop to show them.
TEST(EventLog, WithoutDesktopDisplayUpdatesHaveNoEffect) {
  TestSession t;
  t.session.DetachDesktop();
  LogEvent(t.session, EV_ERROR, key::kReportMessage, "x");
  LogEvent(t.session, EV_INFO, key::kProgress, kNoText, 3);
  EXPECT_EQ(t.state().report.progressPosition, 3);
  EXPECT_EQ(t.state().report.ReportBody, "Message - x <br> \r ");
}

TEST(EventLog, LogFileIsOnlyCreatedWithTheOption) {
  TestSession t;
  LogEvent(t.session, EV_INFO, "Key", "text");
  CloseLogFile(t.session);
  EXPECT_FALSE(test::FileExists(LogFilePath(t.session)));
}

TEST(EventLog, ReopensAndAppendsAfterClose) {
  TestSession t;
  t.state().options.logToFile = true;
  LogEvent(t.session, EV_INFO, "First", "1");
  CloseLogFile(t.session);
  LogEvent(t.session, EV_INFO, "Second", "2");
  // The option is looked at for each line, not just when the file is opened: "Hidden" is dropped
  // while the log is open, and "Third" still lands after "Second".
  t.state().options.logToFile = false;
  LogEvent(t.session, EV_INFO, "Hidden", "3");
  t.state().options.logToFile = true;
  LogEvent(t.session, EV_INFO, "Third", "4");
  const auto lines = LogLines(t);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find("First"), std::string::npos);
  EXPECT_NE(lines[1].find("Second"), std::string::npos);
  EXPECT_NE(lines[2].find("Third"), std::string::npos);
}

TEST(EventLog, LogFileInAMissingRootFolderIsCreated) {
  TestSession t;
  t.session.platform.rootFolder = t.root.File("deeper/still/");
  t.state().options.logToFile = true;
  LogEvent(t.session, EV_INFO, "Key", "text");
  EXPECT_EQ(LogLines(t).size(), 1u);
}

// A folder path that runs through a regular file cannot be created, so opening fails. The stream
// stays null, and the report and status line must still get the entry.
TEST(EventLog, UnopenableLogFileLosesTheLineOnly) {
  TestSession t;
  test::WriteFileBytes(t.root.File("file"), "x");
  t.session.platform.rootFolder = t.root.File("file/");   // a file where the folder should be
  t.state().options.logToFile = true;
  LogEvent(t.session, EV_ERROR, "@Key", "text");
  EXPECT_EQ(t.state().report.logStream, nullptr);
  EXPECT_EQ(t.state().report.ReportBody, "Key - text <br> \r ");
  EXPECT_EQ(t.desktop.Text(ctl::kStatusLine), "Key - text");
}

TEST(EventLog, ReportBodyNeverPassesItsCapacity) {
  TestSession t;
  const std::string chunk(1000, 'x');
  // Offers 20,000 characters, which must be more than the capacity for the test to mean anything;
  // raising kReportBodyCapacity beyond that calls for more rounds.
  for (int k = 0; k < 20; ++k) LogEvent(t.session, EV_INFO, key::kTag, chunk);
  EXPECT_EQ(t.state().report.ReportBody.size(), kReportBodyCapacity);
  LogEvent(t.session, EV_INFO, "@Key", "more");
  EXPECT_EQ(t.state().report.ReportBody.size(), kReportBodyCapacity);
}

TEST(EventLog, LongReportEntryIsCut) {
  TestSession t;
  LogEvent(t.session, EV_INFO, "@Key", std::string(5000, 'y'));
  // The limit covers the whole entry, label and separator included, so fewer than 1023 of the 5000
  // characters of text survive.
  EXPECT_EQ(t.state().report.ReportBody.size(), 1023u);
}

// A line is in the file as soon as it is logged, whole (a killed run keeps it), and a run's
// first line begins a line of its own after the one a killed run left torn.
TEST(EventLog, EachLineReachesTheFileAtOnceAndARunBeginsOnALineOfItsOwn) {
  TestSession t;
  // The torn line has no line end. Without a break put in first, the new entry would be glued to
  // it and ReadLines would return one line.
  test::WriteFileBytes(LogFilePath(t.session), "  4000 WRITE                        - 01 2D D2");
  t.state().options.logToFile = true;
  LogEvent(t.session, EV_INFO, "COM port", "/dev/ttyUSB0");
  const auto lines = ReadLines(LogFilePath(t.session));   // the log still open
  CloseLogFile(t.session);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "  4000 WRITE                        - 01 2D D2");
  EXPECT_EQ(lines[1], "  5000 COM port" + std::string(20, ' ') + " - /dev/ttyUSB0");
}

}  // namespace
}  // namespace velunor

namespace velunor {
namespace {

// A log that has reached 4 MiB is kept as updater.log.1 (replacing an older one) when the
// next run opens it; a smaller one is appended to.
TEST(EventLog, RotatedAtFourMegabytes) {
  struct Case {
    const char* name;
    std::size_t size;
    bool rotated;
  };
  const Case cases[] = {
      {"one byte short", kLogRotateBytes - 1, false},
      {"full", kLogRotateBytes, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestSession t;
    t.state().options.logToFile = true;
    const std::string path = LogFilePath(t.session);
    // The line end counts towards the size, so the file holds exactly c.size bytes: one below the
    // limit is appended to, the limit itself rotates.
    const std::string old = std::string(c.size - 1, 'x') + "\n";
    test::WriteFileBytes(path, old);
    // An older backup is there in both cases, so the test sees it replaced by the rotation and
    // left alone without one.
    test::WriteFileBytes(path + ".1", "the run before\n");
    LogEvent(t.session, EV_INFO, "Message text", "next run");
    CloseLogFile(t.session);
    // The log is a text file (CR LF on Windows): compared by lines.
    const std::string line = "  5000 Message text                 - next run";
    const auto now = ReadLines(path);
    if (c.rotated) {
      EXPECT_EQ(now, std::vector<std::string>{line});
      EXPECT_EQ(test::ReadFileBytes(path + ".1").size(), old.size());
    } else {
      ASSERT_EQ(now.size(), 2u);
      EXPECT_EQ(now[0].size(), c.size - 1);
      EXPECT_EQ(now[1], line);
      EXPECT_EQ(test::ReadFileBytes(path + ".1"), "the run before\n");
    }
  }
}

// The header of a run goes before its first line, once.
TEST(EventLog, RunHeaderBeforeTheFirstLine) {
  TestSession t;
  t.state().options.logToFile = true;
  // The header is set before the first event because it is written along with the first line. The
  // close and reopening between the two events must not write it again, hence three lines and not
  // four. The single-digit month day, hour, minute and second check the padding with zeros.
  t.state().report.logRunHeader =
      LogRunHeader(UtcTime{2026, 12, 1, 7, 5, 9}, "velunor-updater-cli --port '/dev/my port' --log");
  LogEvent(t.session, EV_INFO, "Message text", "one");
  CloseLogFile(t.session);
  LogEvent(t.session, EV_INFO, "Message text", "two");
  const auto lines = LogLines(t);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0],
            "=== 2026-12-01 07:05:09 UTC, version 4.7.0.0: velunor-updater-cli --port '/dev/my port' --log");
  EXPECT_EQ(lines[1], "  5000 Message text                 - one");
  EXPECT_EQ(lines[2], "  5000 Message text                 - two");
}

}  // namespace
}  // namespace velunor
