// The main window's pages: start-up layout, the port list, the operator list and the
// ready-to-transfer page, as the window shows them.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "TestSession.h"
#include "app/WizardPages.h"
#include "core/ControlIds.h"
#include "core/Session.h"
#include "core/SettingNames.h"

namespace velunor::test {
namespace {

// A port that does nothing; the page only opens and closes it.
class IdlePort : public SerialPort {
 public:
  void Write(std::span<const std::uint8_t>) override {}
  std::size_t Read(std::span<std::uint8_t>) override { return 0; }
  std::size_t BytesWaiting() override { return 0; }
  bool WaitReadable(std::uint32_t) override { return false; }
  void Purge(unsigned) override {}
  void SetBreak(bool) override {}
};

// Ports the opener lets open; the others are refused as busy.
void OfferPorts(TestSession& t, std::vector<std::string> candidates, std::set<std::string> free) {
  t.ports.candidates = std::move(candidates);
  // The set is captured by copy, because the opener is called after OfferPorts has returned and
  // its parameter is gone.
  t.ports.open = [free](const std::string& name, std::string& reason)
      -> std::unique_ptr<SerialPort> {
    if (free.count(name) == 0) {
      reason = "busy";
      return nullptr;
    }
    return std::make_unique<IdlePort>();
  };
}

TEST(WizardPages, StartUpShowsTheConverterWarningAndThePortPage) {
  TestSession t;
  OfferPorts(t, {"/dev/ttyS0", "/dev/ttyUSB0"}, {"/dev/ttyS0", "/dev/ttyUSB0"});
  InitMainWindow(t.session);
  const ScriptedDesktop& d = t.desktop;
  EXPECT_EQ(d.windowTitle, "Velunor Downloader. Version: 4.7.0.0");
  EXPECT_EQ(d.Text(ctl::kHeading), "Welcome to Velunor Downloader!");
  EXPECT_EQ(d.progressLow, 0);
  EXPECT_EQ(d.progressHigh, 400);
  EXPECT_EQ(d.progress, 0);
  EXPECT_EQ(d.Text(ctl::kPrompt),
            "A USB->RS-232 adapter must carry 9600 baud with even parity; a standard serial port "
            "is a little faster.\r\rPlease select COM port:");
  EXPECT_EQ(d.Text(ctl::kStatusLine),
            "This wizard will help you to rewrite the firmware from the .cod file");
  EXPECT_EQ(d.Text(ctl::kNext), "&Next >");
  EXPECT_FALSE(d.Enabled(ctl::kBack));
  EXPECT_FALSE(d.Visible(ctl::kProgressBar));
  EXPECT_FALSE(d.Visible(ctl::kChangeListBox));
  EXPECT_FALSE(d.Visible(ctl::kViewReport));
  EXPECT_TRUE(d.Visible(ctl::kPortBox));
  EXPECT_EQ(d.portList, (std::vector<std::string>{"/dev/ttyS0", "/dev/ttyUSB0"}));
  EXPECT_EQ(d.portBoxText, "/dev/ttyS0");

  // Every later layout of page 0 has the short prompt.
  ShowWizardPage(t.session, WizardPage::Port);
  EXPECT_EQ(d.Text(ctl::kPrompt), "Please select COM port:");
}

struct PortCase {
  const char* name;
  std::vector<std::string> candidates;
  std::set<std::string> free;
  const char* lastPort;   // nullptr: not stored
  // What the list box must hold, in candidate order. With no port to offer, the message itself is
  // the one entry and is also the selected text, even when a last port is stored.
  std::vector<std::string> listed;
  std::string selected;
};

// The stored text may be shorter than the port's name: "/DEV/TTYU" matches the first nine
// characters of "/dev/ttyUSB0" once case is ignored, but not "/dev/ttyS0", which has an S in the
// ninth place. So the second entry is selected rather than the first.
const PortCase kPortCases[] = {
    {"only ports that open are listed", {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyUSB0"},
     {"/dev/ttyS1", "/dev/ttyUSB0"}, nullptr, {"/dev/ttyS1", "/dev/ttyUSB0"}, "/dev/ttyS1"},
    {"no free port", {"/dev/ttyS0"}, {}, "/dev/ttyS0", {"No free COM ports!"},
     "No free COM ports!"},
    {"the last port is preselected", {"/dev/ttyS0", "/dev/ttyUSB0"},
     {"/dev/ttyS0", "/dev/ttyUSB0"}, "/dev/ttyUSB0", {"/dev/ttyS0", "/dev/ttyUSB0"},
     "/dev/ttyUSB0"},
    {"compared without regard to case, as a prefix", {"/dev/ttyS0", "/dev/ttyUSB0"},
     {"/dev/ttyS0", "/dev/ttyUSB0"}, "/DEV/TTYU", {"/dev/ttyS0", "/dev/ttyUSB0"},
     "/dev/ttyUSB0"},
    {"a last port no longer free selects the first", {"/dev/ttyS0", "/dev/ttyUSB0"},
     {"/dev/ttyS0"}, "/dev/ttyUSB0", {"/dev/ttyS0"}, "/dev/ttyS0"},
};

TEST(WizardPages, PortList) {
  for (const auto& c : kPortCases) {
    SCOPED_TRACE(c.name);
    TestSession t;
    OfferPorts(t, c.candidates, c.free);
    // Written straight into the store's map, so the case depends on the page's reading alone; a
    // null leaves the name out, which differs from storing an empty value.
    if (c.lastPort) t.settings.values[setting::kLastPort] = c.lastPort;
    ShowWizardPage(t.session, WizardPage::Port);
    EXPECT_EQ(t.desktop.portList, c.listed);
    EXPECT_EQ(t.desktop.portBoxText, c.selected);
  }
}

// An opener that can judge a port without opening it: the port page asks it and opens
// nothing, and with no port to offer its reason follows "No free COM ports!" on the status
// line.
class JudgingPortOpener final : public PortOpener {
 public:
  Opened<SerialPort> Open(const std::string&) override {
    ++opens;
    return Opened<SerialPort>::Refused("not found or unplugged");
  }
  std::vector<std::string> CandidatePorts() override { return {"/dev/ttyS0", "/dev/ttyUSB0"}; }
  bool Offerable(const std::string& name) override { return free.count(name) > 0; }
  std::string NoPortsReason(const std::vector<std::string>& candidates) override {
    return candidates.empty() ? "" : "This user may not open the serial ports.";
  }

  std::set<std::string> free;
  int opens = 0;
};

TEST(WizardPages, PortListOpensNoPortWhereTheOpenerCanJudge) {
  struct Case {
    const char* name;
    std::set<std::string> free;
    std::vector<std::string> listed;
    std::string status;
  };
  const Case cases[] = {
      {"one free", {"/dev/ttyUSB0"}, {"/dev/ttyUSB0"},
       "This wizard will help you to rewrite the firmware from the .cod file"},
      {"none free", {}, {"No free COM ports!"},
       "No free COM ports! This user may not open the serial ports."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestSession t;
    JudgingPortOpener ports;
    ports.free = c.free;
    // t.session works with t.ports, so the judging opener needs a session of its own. It shares
    // the other parts of t, and the desktop is attached separately because the constructor does
    // not take one; the page's output then lands in t.desktop, where the checks look.
    Session session(t.clock, t.settings, ports, t.files, t.session.platform);
    session.AttachDesktop(t.desktop);
    ShowWizardPage(session, WizardPage::Port);
    EXPECT_EQ(ports.opens, 0);
    EXPECT_EQ(t.desktop.portList, c.listed);
    // With a port to offer, the status line keeps the usual wizard text; with none it is the
    // message, a space and the opener's reason.
    EXPECT_EQ(t.desktop.Text(ctl::kStatusLine), c.status);
  }
}

// Operators are read by number from 0 until one is missing: 0 and 1 are stored, 2 is not, so
// "Dora" at 3 is never reached. The last operator "bert" matches without regard to case, and the
// box takes the spelling from the list, "Bert".
TEST(WizardPages, OperatorPageListsStoredOperatorsUpToTheFirstGap) {
  TestSession t;
  t.desktop.portBoxText = "/dev/ttyS0";
  t.settings.values[setting::Operator(0)] = "Anna";
  t.settings.values[setting::Operator(1)] = "Bert";
  t.settings.values[setting::Operator(3)] = "Dora";
  t.settings.values[setting::kLastOperator] = "bert";
  ShowWizardPage(t.session, WizardPage::Operator);
  EXPECT_TRUE(t.desktop.Enabled(ctl::kBack));
  EXPECT_EQ(t.desktop.Text(ctl::kPrompt), "Enter or select operator name:");
  EXPECT_EQ(t.desktop.portList, (std::vector<std::string>{"Anna", "Bert"}));
  EXPECT_EQ(t.desktop.portBoxText, "Bert");
}

TEST(WizardPages, OperatorPageWithoutOperatorsIsEmpty) {
  TestSession t;
  // The operator page reuses the box that held the port's name. Starting with a port in it shows
  // that the page empties the box when there is no operator to put there.
  t.desktop.portBoxText = "/dev/ttyS0";
  ShowWizardPage(t.session, WizardPage::Operator);
  EXPECT_TRUE(t.desktop.portList.empty());
  EXPECT_EQ(t.desktop.portBoxText, "");
  EXPECT_EQ(t.desktop.selectedPort, -1);
}

// Unlike the port page, which falls back on its first entry, this page leaves the box empty when
// the last operator is not in the list, so that nobody is put down as operator by default.
TEST(WizardPages, OperatorPageSelectsNothingWhenTheLastOperatorIsNotListed) {
  TestSession t;
  t.settings.values[setting::Operator(0)] = "Anna";
  t.settings.values[setting::kLastOperator] = "Zoe";
  ShowWizardPage(t.session, WizardPage::Operator);
  EXPECT_EQ(t.desktop.portList, (std::vector<std::string>{"Anna"}));
  EXPECT_EQ(t.desktop.portBoxText, "");
}

// The status line of an action ended from the menu before does not stay on the page that
// asks for the operator.
TEST(WizardPages, OperatorPageClearsWhatAnEarlierActionEndedWith) {
  for (const char* earlier : {"Download complete", "Verify: identical"}) {
    TestSession t;
    // The text is set both in the session's report and on the window, since the page has to clear
    // both; text left in the report would still be there after the window had been emptied.
    t.session.state.report.statusText = earlier;
    t.desktop.SetElementText(ctl::kStatusLine, earlier);
    ShowWizardPage(t.session, WizardPage::Operator);
    EXPECT_EQ(t.desktop.Text(ctl::kStatusLine), "") << earlier;
    EXPECT_EQ(t.session.state.report.statusText, "") << earlier;
  }
}

// "View report" shows in production mode when this run wrote a report (the preview).
TEST(WizardPages, TransferPageShowsTheChangeList) {
  // An empty report path stands for no report written. The button needs the path as well as
  // production mode: the third case has the mode without the path and must not show it.
  struct Case { const char* name; bool production; const char* report; bool viewReport; };
  const Case cases[] = {{"service", false, "", false},
                        {"production", true, "/p/KVR100/preview.htm", true},
                        {"production, preview not written", true, "", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestSession t;
    t.state().options.productionMode = c.production;
    t.state().report.reportPath = c.report;
    t.state().image.ChangeList = "S/N 1234 @ 0x0100\r\n";
    // The progress bar and the Next button start in the opposite of the state expected below, so
    // those checks pass only if the page really sets them. The report button starts hidden, so the
    // production case with a report has to show it.
    t.desktop.visible[ctl::kProgressBar] = true;
    t.desktop.enabled[ctl::kNext] = false;
    t.desktop.visible[ctl::kViewReport] = false;
    ShowWizardPage(t.session, WizardPage::Transfer);
    EXPECT_EQ(t.desktop.Text(ctl::kHeading), "Ready To Update PLC Program");
    EXPECT_EQ(t.desktop.Text(ctl::kStatusLine),
              "Check all COD file changes and click Next to continue or click Cancel to exit");
    EXPECT_FALSE(t.desktop.Visible(ctl::kProgressBar));
    EXPECT_TRUE(t.desktop.Visible(ctl::kChangeListBox));
    // The change list reaches its box unaltered, with its carriage return and line feed.
    EXPECT_EQ(t.desktop.Text(ctl::kChangeListBox), "S/N 1234 @ 0x0100\r\n");
    EXPECT_EQ(t.desktop.Text(ctl::kNext), "&Transfer >");
    EXPECT_TRUE(t.desktop.Enabled(ctl::kNext));
    EXPECT_EQ(t.desktop.Visible(ctl::kViewReport), c.viewReport);
  }
}

TEST(WizardPages, OtherPagesDoNothing) {
  TestSession t;
  // The numbers of the two states that have no page of their own.
  ShowWizardPage(t.session, static_cast<WizardPage>(8));
  ShowWizardPage(t.session, static_cast<WizardPage>(20));
  // The desktop records the texts and visibility set on it, and in a new session both records are
  // empty. Still empty after two calls, they show that neither number changed a text or showed or
  // hid a control.
  EXPECT_TRUE(t.desktop.texts.empty());
  EXPECT_TRUE(t.desktop.visible.empty());
}

}  // namespace
}  // namespace velunor::test
