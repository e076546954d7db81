// The bad-input matrix: COD files, port names, settings files, typed texts and serial
// numbers that are wrong in every way we could think of, each through the code that meets
// it in a real run. Every row gives a clear message or the intended behaviour, and nothing
// crashes, hangs or writes past a capacity (the sanitizer build runs these rows too).
//
// The tests run as root, for whom a file mode of 000 does not make a file unreadable; the
// rows use what fails for root as well: a FIFO, a folder, a path through a regular file.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "CodTestFiles.h"
#include "PlcHarness.h"
#include "sim/SyntheticCod.h"
#include "TestSession.h"
#include "app/ConfigDialog.h"
#include "app/SerialDialog.h"
#include "app/Wizard.h"
#include "app/WizardPages.h"
#include "core/ControlIds.h"
#include "core/SettingNames.h"
#include "image/CodFile.h"
#include "image/ModelFolders.h"
#include "image/ParamEditor.h"
#include "log/EventLog.h"
#include "log/Settings.h"
#include "log/StatusTexts.h"
#include "platform/posix/PosixSerialPort.h"
#include "platform/SettingsFile.h"
#include "update/SelectCodFile.h"

namespace velunor::test {
namespace {

const std::string kReportFoot = "</body>\r</html> \r";


std::vector<LoggedEvent> LogOf(Session& session);

// --- COD files -------------------------------------------------------------------------

struct CodCase {
  const char* name;
  std::function<std::string(TestSession&)> make;   // puts the file in place, gives its path
  bool loads;
  const char* key;    // the level-0 event of a refusal
  std::string text;   // its text; "%p" stands for the path
};

std::string PutFile(TestSession& t, std::size_t size) {
  const std::string path = t.ProgramFile("new.cod");
  std::string bytes(size, '\0');
  for (std::size_t k = 0; k < size; ++k) bytes[k] = static_cast<char>(k * 7 + 3);
  WriteFileBytes(path, bytes);
  return path;
}

std::string Refused(std::size_t size) {
  return "%p has " + std::to_string(size) + " bytes; a COD file holds 1 to 19994 bytes";
}

const CodCase kCodCases[] = {
    {"empty", [](TestSession& t) { return PutFile(t, 0); }, false, "COD File Refused", Refused(0)},
    {"1 byte", [](TestSession& t) { return PutFile(t, 1); }, true, "", ""},
    {"19,994 bytes", [](TestSession& t) { return PutFile(t, 19994); }, true, "", ""},
    {"19,995 bytes", [](TestSession& t) { return PutFile(t, 19995); }, false, "COD File Refused",
     Refused(19995)},
    {"1 MB", [](TestSession& t) { return PutFile(t, 1u << 20); }, false, "COD File Refused",
     Refused(1u << 20)},
    {"a folder",
     [](TestSession& t) {
       EnsureFolder(t.ProgramFile("folder.cod/"));
       return t.ProgramFile("folder.cod");
     },
     false, "CreateFile", "Can not open: %p "},
    {"a FIFO (unreadable, also for root)",
     [](TestSession& t) {
       const std::string path = t.ProgramFile("fifo.cod");
       mkfifo(path.c_str(), 0600);
       return path;
     },
     false, "CreateFile", "Can not open: %p "},
    {"a path through a regular file",
     [](TestSession& t) {
       PutFile(t, 100);
       return t.ProgramFile("new.cod/inner.cod");
     },
     false, "CreateFile", "Can not open: %p "},
    {"missing", [](TestSession& t) { return t.ProgramFile("missing.cod"); }, false, "CreateFile",
     "Can not open: %p "},
};

std::string WithPath(std::string text, const std::string& path) {
  const std::size_t at = text.find("%p");
  if (at != std::string::npos) text.replace(at, 2, path);
  return text;
}

TEST(BadInput, CodFiles) {
  for (const CodCase& c : kCodCases) {
    SCOPED_TRACE(c.name);
    TestSession t;
    t.state().options.logToFile = true;
    const std::string path = c.make(t);
    t.state().image.codFilePath = path;
    const bool loaded = LoadCodFile(t.session);
    EXPECT_EQ(loaded, c.loads);
    EXPECT_EQ(t.state().image.ProgramImage.size(), 20000u);
    if (c.loads) {
      EXPECT_EQ(t.state().image.codByteCount, static_cast<int>(ReadFileBytes(path).size()));
      SealImage(t.session);
      CompareWithReadBack(t.session);
      continue;
    }
    // The operator reads the refusal on the status line; the log has it at level 0.
    EXPECT_EQ(t.desktop.Text(ctl::kStatusLine), std::string(c.key) + " - " + WithPath(c.text, path));
    const std::vector<LoggedEvent> events = LogOf(t.session);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().mark, 'E');
    EXPECT_EQ(events.back().key, c.key);
    EXPECT_EQ(t.state().readings.errorCount, 1);
  }
}

TEST(BadInput, CodFileRemovedBetweenSelectionAndLoading) {
  TestSession t;
  const std::string path = t.ProgramFile("velunor-updater.cod");
  t.state().image.autostartPath = path;
  WriteFileBytes(path, AsText(SyntheticCod{}.Build()));
  ASSERT_TRUE(SelectCodFile(t.session));
  EXPECT_EQ(t.state().image.codFilePath, path);
  unlink(path.c_str());
  EXPECT_FALSE(LoadCodFile(t.session));
  EXPECT_EQ(t.desktop.Text(ctl::kStatusLine), "CreateFile - Can not open: " + path + " ");
}

// --- Port names ------------------------------------------------------------------------

// A TestSession whose ports are opened by the POSIX opener, as the programs do.
struct PosixPorts {
  explicit PosixPorts(TestSession& t)
      : opener(PosixPortConfig{"/sys/class/tty/", lockDir.path(), ""}) {
    t.ports.open = [this](const std::string& name, std::string& reason) {
      return OpenThrough(opener, name, reason);
    };
  }
  TempDir lockDir;
  PosixPortOpener opener;
};

// A pseudo-terminal held open by a child process, as another program holds a port.
struct HeldTerminal {
  HeldTerminal() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master);
    unlockpt(master);
    name = ptsname(master);
    int ready[2];
    if (pipe(ready) != 0) return;
    child = fork();
    if (child == 0) {
      PosixPortOpener opener(PosixPortConfig{"/sys/class/tty/", "/nonexistent/", ""});
      std::string reason;
      auto port = OpenThrough(opener, name, reason);
      const char mark = port ? 'y' : 'n';
      if (write(ready[1], &mark, 1) != 1) _exit(1);
      pause();
      _exit(0);
    }
    close(ready[1]);
    char mark = 0;
    if (read(ready[0], &mark, 1) == 1) held = mark == 'y';
    close(ready[0]);
  }
  ~HeldTerminal() {
    if (child > 0) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
    close(master);
  }
  int master = -1;
  pid_t child = -1;
  bool held = false;
  std::string name;
};

struct PortCase {
  const char* name;
  std::function<std::string(TestSession&)> portName;
  const char* hint;   // in the "Open COM port error" event
};

const PortCase kPortCases[] = {
    {"missing", [](TestSession& t) { return t.RootFile("ttyUSB9"); }, "not found or unplugged"},
    {"empty", [](TestSession&) { return std::string(); }, "not found or unplugged"},
    {"a regular file",
     [](TestSession& t) {
       WriteFileBytes(t.RootFile("plain"), "CC\r\n");
       return t.RootFile("plain");
     },
     "not a serial port"},
    {"/dev/null", [](TestSession&) { return std::string("/dev/null"); }, "not a serial port"},
    {"a folder", [](TestSession& t) { return t.root.path(); }, "directory"},
};

// Next on the port page with the name typed in the port box: the preparation ends at once
// with the reason logged and "Cannot Open" on the status line, nothing else is asked.
void ExpectPortRefused(TestSession& t, const std::string& portName, const char* hint) {
  t.state().options.logToFile = true;
  InitMainWindow(t.session);
  t.desktop.portBoxText = portName;
  WizardNext(t.session);
  EXPECT_EQ(t.state().wizard.wizardState, WizardState::Finished);
  EXPECT_EQ(t.desktop.Text(ctl::kHeading), kNotCompleteHeading);
  EXPECT_EQ(t.desktop.Text(ctl::kStatusLine), "PLCOpenComport - Cannot Open " + portName + "!");
  EXPECT_TRUE(t.desktop.boxes.empty());
  EXPECT_FALSE(t.state().link.portHandle);
  bool explained = false;
  for (const LoggedEvent& event : LogOf(t.session)) {
    if (event.key == "Open COM port error") {
      explained = true;
      EXPECT_NE(event.text.find(hint), std::string::npos) << event.text;
    }
  }
  EXPECT_TRUE(explained);
}

TEST(BadInput, PortNames) {
  for (const PortCase& c : kPortCases) {
    SCOPED_TRACE(c.name);
    TestSession t;
    PosixPorts ports(t);
    ExpectPortRefused(t, c.portName(t), c.hint);
  }
}

TEST(BadInput, PortHeldByAnotherProcess) {
  HeldTerminal other;
  ASSERT_TRUE(other.held);
  TestSession t;
  PosixPorts ports(t);
  ExpectPortRefused(t, other.name, "in use by another program");
}

// --- Settings file ---------------------------------------------------------------------

struct SettingsCase {
  const char* name;
  std::function<std::string(TempDir&)> make;   // gives the settings path
  bool writable;
};

const SettingsCase kSettingsCases[] = {
    {"missing", [](TempDir& d) { return d.File("conf/VelunorUpdater.conf"); }, true},
    {"corrupt",
     [](TempDir& d) {
       WriteFileBytes(d.File("s.conf"), "Last Port\n=\\q\nOperator 0=\\");
       return d.File("s.conf");
     },
     true},
    {"binary",
     [](TempDir& d) {
       std::string bytes;
       for (int k = 0; k < 4096; ++k) bytes += static_cast<char>((k * 131 + 7) & 0xFF);
       WriteFileBytes(d.File("s.conf"), bytes);
       return d.File("s.conf");
     },
     true},
    {"over 1 MiB of well-formed values (too large to be ours: left untouched)",
     [](TempDir& d) {
       std::string text = "Last Port=" + std::string(1u << 20, 'p') + "\nOperator 0=Anna\n";
       WriteFileBytes(d.File("s.conf"), text);
       return d.File("s.conf");
     },
     false},
    {"a folder in place of the file (unwritable, also for root)",
     [](TempDir& d) {
       EnsureFolder(d.File("s.conf/"));
       return d.File("s.conf");
     },
     false},
    {"a path through a regular file (unwritable, also for root)",
     [](TempDir& d) {
       WriteFileBytes(d.File("plain"), "x");
       return d.File("plain/s.conf");
     },
     false},
};

TEST(BadInput, SettingsFiles) {
  for (const SettingsCase& c : kSettingsCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    SettingsFile store(c.make(dir));
    TestSession t;
    Session session(t.clock, store, t.ports, t.files, t.session.platform);
    session.AttachDesktop(t.desktop);
    WizardDialogs dialogs(session);
    session.AttachDialogs(dialogs);
    session.state.options.logToFile = true;

    // The port page starts as on a first run: nothing stored is offered.
    t.ports.candidates = {"/dev/ttyUSB0"};
    t.ports.open = [](const std::string&, std::string& reason) -> std::unique_ptr<SerialPort> {
      reason = "not found or unplugged";
      return nullptr;
    };
    InitMainWindow(session);
    EXPECT_EQ(ReadSetting(session, setting::kLastPort, 255), "");
    bool logged = false;
    for (const LoggedEvent& event : LogOf(session)) {
      // Nothing stored (a first run), or a value too long to read.
      logged = logged || (event.key == kSettingNotStored && event.text == setting::kLastPort) ||
               (event.key == "Registry operation error" && event.text == "Read");
    }
    EXPECT_TRUE(logged);

    WriteSetting(session, setting::kLastCustomer, "Lab & Co");
    EXPECT_EQ(ReadSetting(session, setting::kLastCustomer, 254), c.writable ? "Lab & Co" : "");
    if (!c.writable) {
      EXPECT_EQ(store.Get(setting::kLastCustomer), std::nullopt);
    }
  }
}

// --- Typed texts and serial numbers, through a production update -----------------------

// The operator answers every box with OK, Yes or Ignore, and records it.
class PatientOperator : public ScriptedDesktop {
 public:
  int MessageBox(const MessageBoxRequest& request) override {
    boxes.push_back(request);
    if (request.buttons == MbButtons::YesNo || request.buttons == MbButtons::YesNoCancel) {
      return kIdNo;
    }
    if (request.buttons == MbButtons::AbortRetryIgnore) return kIdIgnore;
    return kIdOk;
  }
};

struct Typed {
  std::string operatorName;
  std::string serial;
  std::string customer;
  std::string comment;
  std::string param;   // typed into every parameter box
  std::string portBox;
};

// A production update in which the operator types `typed` into every box.
struct ProductionRun {
  PlcHarness plc;
  PatientOperator desktop;
  std::vector<std::uint8_t> freshFile;
  bool serialAccepted = false;
  bool paramRefused = false;   // the parameter editor refused what was typed

  explicit ProductionRun(const Typed& typed) {
    SyntheticCod instrument;
    instrument.serial = 5555;   // a PLC set up in production, not another unit's number
    plc.LoadProgram(instrument.Build());
    SyntheticCod fresh;
    fresh.size = 2048;
    fresh.serial = 5555;
    freshFile = fresh.Build();
    plc.session().AttachDesktop(desktop);
    plc.state().options.productionMode = true;
    // The default file in every folder a serial number may choose.
    for (const std::string& folder : {std::string(), std::string("KVR40/"),
                                      std::string("KVR100/"), std::string("KVR200/"),
                                      std::string("KVR500/"), std::string("KVR1000/")}) {
      EnsureFolder(plc.t.ProgramFile(folder));
      WriteFileBytes(plc.t.ProgramFile(folder + "KVR_FFFF.COD"), AsText(freshFile));
    }
    desktop.OnDialog(kConfigDialogTemplate, [this](DialogModel& d) {
      for (int page = 0; page < 7; ++page) {
        if (plc.state().wizard.ConfigPages[plc.state().wizard.currentPage].kind == OneOf) {
          d.ClickRadio(kConfigRadioIds[0]);
        }
        d.Command(kConfigNextId);
      }
      if (plc.state().wizard.currentPage == kResultPage) d.Command(kConfigNextId);
    });
    desktop.OnDialog(kSerialDialogTemplate, [this, typed](DialogModel& d) {
      d.SetText(kSerialEditId, typed.serial);
      d.SetText(kCustomerEditId, typed.customer);
      d.SetText(kCommentEditId, typed.comment);
      d.Command(kSerialNextId);
      serialAccepted = d.Ended();
      if (!d.Ended()) d.Command(kSerialCancelId);   // the dialog stays open: give up
    });
    desktop.OnDialog(kParamDialogTemplate, [this, typed](DialogModel& d) {
      auto typeIntoEveryRow = [&d](const std::string& text) {
        for (int k = 0; k < 16; ++k) {
          if (d.controls.count(kParamEditIdBase + k) != 0) d.SetText(kParamEditIdBase + k, text);
        }
      };
      typeIntoEveryRow(typed.param);
      d.Command(kParamNextId);
      paramRefused = !d.Ended();
      if (paramRefused) {   // the dialog stays open: type a number after all
        typeIntoEveryRow("0");
        d.Command(kParamNextId);
      }
    });

    InitMainWindow(plc.session());
    desktop.portBoxText = typed.portBox;
    WizardNext(plc.session());                     // the port page
    desktop.portBoxText = typed.operatorName;
    WizardNext(plc.session());                     // the operator page: the preparation
    if (plc.state().wizard.wizardState == WizardState::Ready) WizardNext(plc.session());   // transfer
  }

  SessionState& state() { return plc.state(); }
};

void ExpectWholeDocument(const std::string& path) {
  const std::string document = ReadFileBytes(path);
  ASSERT_FALSE(document.empty()) << path;
  EXPECT_EQ(document.rfind("<html><head> \r", 0), 0u);
  ASSERT_GE(document.size(), kReportFoot.size());
  EXPECT_EQ(document.substr(document.size() - kReportFoot.size()), kReportFoot);
}

// Every line of the log file is whole and holds only printable ASCII.
void ExpectLogWhole(Session& session) {
  CloseLogFile(session);
  const std::string content = ReadFileBytes(LogFilePath(session));
  ASSERT_FALSE(content.empty());
  EXPECT_EQ(content.back(), '\n');
  for (const std::string& line : ReadLines(LogFilePath(session))) {
    if (line.empty()) continue;
    EXPECT_NE(line.find(" - "), std::string::npos) << line;
    for (char c : line) {
      const auto byte = static_cast<unsigned char>(c);
      ASSERT_TRUE(byte >= 0x20 && byte < 0x80) << "byte " << int(byte) << " in " << line;
    }
  }
}

const std::string kLong(10000, 'W');
const std::string kControl = std::string("A\x01\x02\r\n\t\x1b[2J\x7f", 12) + std::string(1, '\0') + "Z";
const std::string kHtml = "<script>alert(\"x\")</script> & <!-- -- --> <b>";
const std::string kOutsideLatin1 = "\xCE\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xFF\xFE";   // UTF-8 and stray bytes

struct TextCase {
  const char* name;
  std::string text;
};

const TextCase kTextCases[] = {
    {"very long", kLong},
    {"control characters", kControl},
    {"HTML", kHtml},
    {"outside ISO 8859-1", kOutsideLatin1},
};

TEST(BadInput, TypedTexts) {
  for (const TextCase& c : kTextCases) {
    SCOPED_TRACE(c.name);
    Typed typed;
    typed.operatorName = c.text;
    typed.serial = "2345";   // a number followed by text is refused (BadInput.SerialNumbers)
    typed.customer = c.text;
    typed.comment = c.text;
    typed.param = c.text;
    typed.portBox = PlcHarness::kPortName;
    ProductionRun run(typed);
    ASSERT_TRUE(run.serialAccepted);
    EXPECT_EQ(run.state().readings.serialNumber, 2345);
    EXPECT_TRUE(run.state().record.updateSucceeded);

    // Capacities hold.
    EXPECT_LE(run.state().wizard.operatorName.size(), kOperatorNameCapacity);
    EXPECT_LE(run.state().wizard.customerText.size(), kCustomerTextCapacity);
    EXPECT_LE(run.state().wizard.commentText.size(), kCustomerTextCapacity);
    EXPECT_LE(run.state().report.ReportBody.size(), kReportBodyCapacity);
    EXPECT_LE(run.state().image.ChangeList.size(), kChangeListCapacity);
    EXPECT_LE(run.plc.t.settings.values[setting::kLastOperator].size(), kOperatorNameCapacity);
    EXPECT_LE(run.plc.t.settings.values[setting::kLastCustomer].size(), kCustomerTextCapacity);

    // The reports are whole, and what was typed cannot open markup in them.
    const std::string folder = run.plc.t.ProgramFile("KVR100/");
    ExpectWholeDocument(folder + "preview.htm");
    ExpectWholeDocument(folder + "KVR_2345.htm");
    const std::string report = ReadFileBytes(folder + "KVR_2345.htm");
    EXPECT_EQ(report.find("<script"), std::string::npos);
    if (c.text == kHtml) {
      EXPECT_EQ(report.find(kHtml), std::string::npos);
    }
    if (c.text == kHtml) {
      EXPECT_NE(report.find("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp;"),
                std::string::npos);
      // The serial number's hidden note holds the number alone: text beside it is refused.
      EXPECT_NE(report.find("<!-- 2345 -->"), std::string::npos);
    }
    // A parameter text without leading digits is refused; the 0 typed then is what the PLC
    // got.
    EXPECT_TRUE(run.paramRefused);
    EXPECT_EQ(run.plc.peer.Dm(20), 0);
    ExpectLogWhole(run.plc.session());
  }
}

TEST(BadInput, PortBoxTexts) {
  for (const TextCase& c : kTextCases) {
    SCOPED_TRACE(c.name);
    TestSession t;
    t.state().options.logToFile = true;
    t.ports.open = [](const std::string&, std::string& reason) -> std::unique_ptr<SerialPort> {
      reason = "not found or unplugged";
      return nullptr;
    };
    InitMainWindow(t.session);
    t.desktop.portBoxText = c.text;
    WizardNext(t.session);
    EXPECT_LE(t.state().link.portName.size(), kPortNameCapacity);
    EXPECT_EQ(t.state().link.portName, c.text.substr(0, kPortNameCapacity));
    EXPECT_EQ(t.desktop.Text(ctl::kHeading), kNotCompleteHeading);
    // The status line shows a control character or a byte outside ASCII as ".".
    std::string shown = t.state().link.portName;
    for (char& ch : shown) {
      if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) >= 0x80) ch = '.';
    }
    EXPECT_EQ(t.desktop.Text(ctl::kStatusLine), "PLCOpenComport - Cannot Open " + shown + "!");
    ExpectLogWhole(t.session);
  }
}

struct SerialCase {
  const char* typed;
  bool accepted;          // the dialog closes with OK
  std::int32_t serial;
  const char* folder;     // the model folder below the program's folder
};

// A serial number must be wholly a number from 1 to 65535, what DM109 can carry: anything
// else would name the file and the report after another number than the program holds.
const SerialCase kSerialCases[] = {
    {"-5", false, 0, ""},
    {"-1", false, 0, ""},
    {"0", false, 0, ""},
    {"9999", true, 9999, ""},
    {"10000", true, 10000, ""},
    {"12000", true, 12000, ""},
    {"65535", true, 65535, ""},
    {"65536", false, 0, ""},
    {"99999", false, 0, ""},
    {"99999999999", false, 0, ""},
    {"-99999999999", false, 0, ""},
    {"4294967296", false, 0, ""},
    {"2345x", false, 0, ""},
    {"23 45", false, 0, ""},
    {" 2345 ", true, 2345, "KVR100/"},
    {"2345", true, 2345, "KVR100/"},
    {"1000", true, 1000, "KVR40/"},
};

TEST(BadInput, SerialNumbers) {
  for (const SerialCase& c : kSerialCases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(ModelFolderName(c.serial), c.folder);
    Typed typed;
    typed.operatorName = "Anna";
    typed.serial = c.typed;
    typed.portBox = PlcHarness::kPortName;
    ProductionRun run(typed);
    EXPECT_EQ(run.serialAccepted, c.accepted);
    EXPECT_EQ(run.state().wizard.enteredSerial, c.serial);
    if (!c.accepted) {
      // The dialog stays open after a message; Cancel ends the preparation.
      ASSERT_FALSE(run.desktop.boxes.empty());
      EXPECT_EQ(run.desktop.boxes.front().text, kSerialRangeText);
      EXPECT_EQ(run.state().wizard.wizardState, WizardState::Finished);
      EXPECT_EQ(run.desktop.Text(ctl::kStatusLine), kUserAbortText);
      EXPECT_EQ(run.plc.peer.programWrites, 0);
      continue;
    }
    EXPECT_EQ(run.state().readings.serialNumber, c.serial);
    const std::string folder = run.plc.t.ProgramFile(c.folder);
    const std::string number = std::to_string(c.serial);
    // The default file came from the model folder, the saved one and the reports went there.
    EXPECT_EQ(run.state().image.codFilePath, folder + "KVR_FFFF.COD");
    EXPECT_FALSE(ReadFileBytes(folder + "KVR_" + number + ".COD").empty());
    EXPECT_EQ(run.state().report.reportFolder, folder);
    ExpectWholeDocument(folder + "preview.htm");
    ExpectWholeDocument(folder + "KVR_" + number + ".htm");
    EXPECT_NE(ReadFileBytes(folder + "KVR_" + number + ".htm")
                  .find("<title>Kivora " + number + " Programming Report</title>"),
              std::string::npos);
    EXPECT_TRUE(run.state().record.updateSucceeded);
    EXPECT_EQ(run.plc.peer.Dm(109), static_cast<std::uint16_t>(c.serial));
  }
}

std::vector<LoggedEvent> LogOf(Session& session) {
  CloseLogFile(session);
  std::vector<LoggedEvent> events;
  for (const std::string& line : ReadLines(LogFilePath(session))) {
    if (line.size() < 4) continue;
    LoggedEvent event;
    event.mark = line[0];
    const std::size_t tickEnd = line.find(' ', 2);
    const std::string rest = line.substr(tickEnd + 1);
    const std::size_t separator = rest.find(" - ", std::min<std::size_t>(rest.size(), 28));
    event.key = rest.substr(0, separator);
    while (!event.key.empty() && event.key.back() == ' ') event.key.pop_back();
    if (separator != std::string::npos) event.text = rest.substr(separator + 3);
    events.push_back(event);
  }
  return events;
}

}  // namespace
}  // namespace velunor::test
