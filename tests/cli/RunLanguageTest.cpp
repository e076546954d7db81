// The terminal wizard in the operator's language, on the simulated PLC in virtual time: the
// same run in English and in German writes the same log and the same run record, byte for
// byte, while the operator reads German; in the pseudo-language every text the operator
// reads comes from the catalog.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "CodTestFiles.h"
#include "PlcHarness.h"
#include "TempDir.h"
#include "app/RunRecord.h"
#include "app/Wizard.h"
#include "app/WizardPages.h"
#include "cli/CliOptions.h"
#include "cli/RunEndings.h"
#include "cli/RunRoads.h"
#include "cli/TerminalDesktop.h"
#include "log/EventLog.h"
#include "sim/SyntheticCod.h"

namespace velunor::cli {
namespace {

using test::PlcHarness;

// One terminal run of the wizard on a simulated instrument in `language`.
struct LanguageRun {
  explicit LanguageRun(Language language) : terminal(in, out, false) {
    SyntheticCod instrument;
    instrument.size = 1500;
    instrument.serial = 1234;
    instrument.dms[21] = 300;
    plc.LoadProgram(instrument.Build());
    SyntheticCod update = test::FactoryProgram();
    test::WriteFileBytes(plc.t.ProgramFile("velunor-updater.cod"), test::AsText(update.Build()));
    plc.session().AttachDesktop(terminal);
    plc.state().link.portName.clear();
    plc.state().options.language = language;
    terminal.SetLanguage(language);
    options.port = PlcHarness::kPortName;
  }

  void Run() {
    InitMainWindow(plc.session());
    terminal.SetPreAnswers(options.answers);
    RunWizard(plc.session(), terminal, ports, options);
    plc.state().link.portHandle.reset();
    FinishOpenRun(plc.session(), kNotCompleteHeading);
    CloseLogFile(plc.session());
  }

  // The files of record, each run's own temporary folders named alike.
  std::string LogFile() { return SameFolders(test::ReadFileBytes(LogFilePath(plc.session()))); }
  std::string RunsFile() { return SameFolders(test::ReadFileBytes(plc.t.RootFile(kRunsFileName))); }
  static std::string SameFolders(const std::string& text) {
    static const std::regex kTemporary("velunor-test-[0-9a-f]+");
    return std::regex_replace(text, kTemporary, "<temporary>");
  }

  PlcHarness plc;
  std::istringstream in;
  std::ostringstream out;
  TerminalDesktop terminal;
  NotingPortOpener ports{plc.t.ports};
  CliOptions options;
};

struct LanguageCase {
  const char* name;
  std::function<void(LanguageRun&)> setUp;
  const char* germanLine;   // a line the German run shows
};

void Transfer(LanguageRun& r) {
  r.options.answers.yes = true;
  r.options.answers.transfer = true;
}

const LanguageCase kLanguageCases[] = {
    {"update ok", Transfer, "Aktualisierung abgeschlossen: Die SPS f\xC3\xBChrt das neue Programm aus."},
    {"left at the ready page", [](LanguageRun& r) { r.options.answers.yes = true; },
     "Aktualisierung abgebrochen; in die SPS wurde nichts geschrieben."},
    {"port refused", [](LanguageRun& r) { Transfer(r); r.plc.RefuseOpen("busy"); },
     "Aktualisierung nicht abgeschlossen!"},
    {"silent PLC", [](LanguageRun& r) { Transfer(r); r.plc.GoSilent(); },
     "Keine Verbindung zur SPS an /dev/ttyUSB0"},
};

TEST(RunLanguage, RecordsStayEnglish) {
  for (const LanguageCase& c : kLanguageCases) {
    SCOPED_TRACE(c.name);
    LanguageRun english(Language::English);
    LanguageRun german(Language::German);
    for (LanguageRun* run : {&english, &german}) {
      c.setUp(*run);
      run->Run();
    }
    EXPECT_NE(german.out.str().find(c.germanLine), std::string::npos) << german.out.str();
    EXPECT_NE(english.out.str(), german.out.str());
    const std::string log = english.LogFile();
    EXPECT_FALSE(log.empty());
    EXPECT_EQ(german.LogFile(), log);
    EXPECT_EQ(german.RunsFile(), english.RunsFile());
  }
}

// Every line the operator reads in the pseudo-language is a text of the catalog, except
// the instrument's own values the change list names.
TEST(RunLanguage, EveryTextOfAnUpdateIsInTheCatalog) {
  LanguageRun english(Language::English);
  LanguageRun pseudo(Language::Pseudo);
  for (LanguageRun* run : {&english, &pseudo}) {
    Transfer(*run);
    run->Run();
  }
  std::set<std::string> englishLines;
  std::istringstream englishOut(english.out.str());
  for (std::string line; std::getline(englishOut, line);) englishLines.insert(line);
  std::set<std::string> untranslated;
  std::istringstream pseudoOut(pseudo.out.str());
  for (std::string line; std::getline(pseudoOut, line);) {
    if (!line.empty() && englishLines.count(line) != 0) untranslated.insert(line);
  }
  for (const std::string& line : untranslated) {
    // The change list's values ("DM21: 300 -> 121", "3000-3015: ..."), the instrument's data.
    const bool value = line.find(" -> ") != std::string::npos;
    EXPECT_TRUE(value) << "shown in English: " << line;
  }
}

}  // namespace
}  // namespace velunor::cli
