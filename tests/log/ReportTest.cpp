#include <gtest/gtest.h>

#include "TestSession.h"
#include "log/EventLog.h"
#include "log/LogKeys.h"
#include "log/Report.h"

namespace velunor {
namespace {

using test::FileExists;
using test::ReadFileBytes;
using test::TestSession;

// Has the title "T&amp;" built in, twice, so a test that compares a whole document must pass
// exactly that title. Escaping it again would give "T&amp;amp;" and fail the comparison.
const std::string kHead =
    "<html><head> \r"
    "<title>T&amp;</title> \r"
    "<meta HTTP-EQUIV=\"Content-Type\" content=\"text/html; charset=iso-8859-1\"> \r"
    "<meta name=\"GENERATOR\" content=\"Velunor Production Utility\">\r"
    "</head> \r"
    "<body bgcolor=\"#FFFFFF\" text=\"#000000\"> \r"
    "<h2>T&amp;</h2>\r"
    "<hr>\r";
const std::string kFoot = "</body>\r</html> \r";

TEST(Report, EmptyBodyIsHeadAndFootAndTitleGoesInUnchanged) {
  TestSession t;
  t.state().options.productionMode = true;
  WriteReport(t.session, "preview.htm", "T&amp;");
  EXPECT_EQ(t.state().report.reportPath, t.RootFile("preview.htm"));
  EXPECT_EQ(ReadFileBytes(t.RootFile("preview.htm")), kHead + kFoot);
}

TEST(Report, NothingOutsideProductionMode) {
  TestSession t;
  LogEvent(t.session, EV_INFO, "@Key", "value");
  WriteReport(t.session, "KVR_1234.htm", "Kivora 1234 Programming Report");
  EXPECT_FALSE(FileExists(t.RootFile("KVR_1234.htm")));
  EXPECT_EQ(t.state().report.reportPath, "");
}

TEST(Report, BodyAtCapacityStillGivesAWholeDocument) {
  TestSession t;
  t.state().options.productionMode = true;
  // Offers 40 * 500 = 20000 bytes. The expected body is a plain run of b's, so kTag events add
  // neither a name nor a break, and what exceeds the capacity is dropped without costing the foot.
  for (int k = 0; k < 40; ++k) LogEvent(t.session, EV_INFO, key::kTag, std::string(500, 'b'));
  WriteReport(t.session, "r.htm", "T&amp;");
  const std::string document = ReadFileBytes(t.RootFile("r.htm"));
  EXPECT_EQ(document, kHead + std::string(kReportBodyCapacity, 'b') + kFoot);
}

TEST(Report, RewrittenWholeAndLaterReportHoldsTheEarlier) {
  TestSession t;
  t.state().options.productionMode = true;
  LogEvent(t.session, EV_INFO, "@First", "1");
  WriteReport(t.session, "preview.htm", "COD File Modifications");
  LogEvent(t.session, EV_INFO, "@Second", "2");
  WriteReport(t.session, "KVR_1234.htm", "Kivora 1234 Programming Report");
  const std::string preview = ReadFileBytes(t.RootFile("preview.htm"));
  const std::string final = ReadFileBytes(t.RootFile("KVR_1234.htm"));
  // Both events in one run show that writing the preview did not empty the body. The "@" of each
  // key is not printed.
  EXPECT_NE(final.find("First - 1 <br> \r Second - 2 <br> \r "), std::string::npos);
  EXPECT_EQ(preview.find("Second"), std::string::npos);
  EXPECT_EQ(t.state().report.reportPath, t.RootFile("KVR_1234.htm"));
}

// A report that is not written is never named, not even the one written a moment before.
TEST(Report, MissingFolderWritesNothing) {
  TestSession t;
  t.state().options.productionMode = true;
  ASSERT_TRUE(WriteReport(t.session, "preview.htm", "x"));
  t.state().report.reportFolder = t.root.File("missing/");
  const Result written = WriteReport(t.session, "preview.htm", "x");
  EXPECT_FALSE(written);
  EXPECT_FALSE(FileExists(t.root.File("missing/preview.htm")));
  EXPECT_EQ(t.state().report.reportPath, "");
  EXPECT_FALSE(written.reason().empty());   // the system's text
}

}  // namespace
}  // namespace velunor
