#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <ctime>

#include "CodTestFiles.h"
#include "image/CodFile.h"
#include "image/SaveCod.h"
#include "update/SaveModifiedCod.h"

namespace velunor::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

bool Has(const std::vector<std::string>& events, const std::string& entry) {
  return std::find(events.begin(), events.end(), entry) != events.end();
}

// Names are sorted because readdir gives no fixed order. Names that begin with a dot are included,
// so a temporary file left behind shows up in a comparison; a folder that cannot be opened gives
// an empty list.
std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A production session with a patched, sealed image of `cod`.
struct Saver {
  // The order matters: the image is loaded before it is patched, and `program` is copied after
  // SealImage so that it is the state the save starts from.
  explicit Saver(int serial, int size = 2048) {
    UseProgramFolder(t);
    t.state().options.productionMode = true;
    t.state().readings.serialNumber = serial;
    cod.size = size;
    PutCodFile(t, "source.cod", cod);
    EXPECT_TRUE(LoadCodFile(t.session));
    t.state().image.ProgramImage[200] ^= 0x5A;     // a patched word
    SealImage(t.session);
    // File byte k lies at ProgramImage[k + 3], apart from byte 0, which is the 02 that Expected()
    // adds. With a size of 2048 this copies image bytes 4 to 2050, which are 2047 bytes, and the
    // 02 makes 2048.
    program.assign(t.state().image.ProgramImage.begin() + 4,
                   t.state().image.ProgramImage.begin() + 4 + cod.size - 1);
  }
  std::string Saved(const std::string& path) const { return ReadFileBytes(path); }
  std::string Expected() const {
    return std::string(1, '\x02') + std::string(program.begin(), program.end());
  }
  TestSession t;
  SyntheticCod cod;
  Bytes program;
};

struct FolderCase {
  int serial;
  std::string folder;   // relative to the program folder
};

TEST(SaveModifiedCod, TheModelFolderOfTheSerialNumber) {
  const FolderCase cases[] = {
      {2345, "KVR100/"}, {1000, "KVR40/"}, {5999, "KVR1000/"}, {999, ""},
      {7000, ""},        {10000, ""},      {-5, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.serial);
    Saver s(c.serial);
    StartEventLog(s.t);
    ASSERT_TRUE(SaveModifiedCod(s.t.session));

    const std::string folder = s.t.programDir.path() + c.folder;
    const std::string file = folder + "KVR_" + std::to_string(c.serial) + ".pending.COD";
    EXPECT_EQ(s.t.state().report.reportFolder, folder);
    EXPECT_EQ(s.Saved(file), s.Expected());
    EXPECT_EQ(s.t.state().image.pendingCodPath, file);
    EXPECT_FALSE(FileExists(folder + "KVR_" + std::to_string(c.serial) + ".COD"));
    EXPECT_TRUE(FileExists(folder + "preview.htm"));
    EXPECT_TRUE(s.t.desktop.boxes.empty());
    const auto events = LoggedEvents(s.t);
    EXPECT_EQ(Has(events, Event("Folder Created", folder)), !c.folder.empty());
    EXPECT_EQ(Has(events, Event("File exists", folder)), c.folder.empty());
    EXPECT_TRUE(Has(events, Event("Writing COD file", "2048")));
    EXPECT_EQ(s.t.desktop.statusHistory.back(), "Update complete. COD File saved");
    // The preview names the pending file; the run's report names the file as the run leaves it.
    EXPECT_EQ(s.t.state().report.ReportBody.find("Modified COD file saved as"), std::string::npos);
    const std::string preview = ReadFileBytes(folder + "preview.htm");
    EXPECT_NE(preview.find("<title>COD File Modifications</title>"), std::string::npos);
    EXPECT_NE(preview.find("Modified COD file saved as - " + file + " <br>"), std::string::npos);
  }
}

TEST(SaveModifiedCod, TheSavedFileReloadsToTheSameProgram) {
  Saver s(2345, kMaxCodFileSize);
  ASSERT_TRUE(SaveModifiedCod(s.t.session));
  s.t.state().image.codFilePath = s.t.programDir.path() + "KVR100/KVR_2345.pending.COD";
  // Zeroed so that a match afterwards can come from nothing but the saved file.
  std::fill(s.t.state().image.ProgramImage.begin(), s.t.state().image.ProgramImage.end(), 0);
  ASSERT_TRUE(LoadCodFile(s.t.session));
  EXPECT_EQ(s.t.state().image.codByteCount, kMaxCodFileSize);
  EXPECT_TRUE(std::equal(s.program.begin(), s.program.end(), s.t.state().image.ProgramImage.begin() + 4));
}

TEST(SaveModifiedCod, ASecondInstrumentOfTheModelAndASecondSave) {
  Saver s(2345);
  ASSERT_TRUE(SaveModifiedCod(s.t.session));
  s.t.state().readings.serialNumber = 2346;
  ASSERT_TRUE(SaveModifiedCod(s.t.session));
  // XOR with 0xFF changes the byte whatever it was, so the check at the end tells the second save
  // of 2345 from the first. Saving again replaces the pending file without asking, and both
  // instruments share one preview.htm.
  s.t.state().image.ProgramImage[300] ^= 0xFF;
  s.t.state().readings.serialNumber = 2345;
  ASSERT_TRUE(SaveModifiedCod(s.t.session));
  EXPECT_TRUE(s.t.desktop.boxes.empty());
  const std::string folder = s.t.programDir.path() + "KVR100/";
  EXPECT_EQ(FolderEntries(folder),
            (std::vector<std::string>{"KVR_2345.pending.COD", "KVR_2346.pending.COD", "preview.htm"}));
  EXPECT_EQ(static_cast<std::uint8_t>(s.Saved(folder + "KVR_2345.pending.COD")[300 - 3]),
            s.t.state().image.ProgramImage[300]);
}

// OK at the folder box saves anyway; the COD file then cannot be written, and the
// operator decides once more, knowing the instrument gets no record.
TEST(SaveModifiedCod, AFolderThatCannotBeCreated) {
  struct Case { std::vector<int> answers; bool goesOn; std::size_t boxes; };
  const Case cases[] = {{{kIdCancel}, false, 1}, {{kIdOk, kIdNo}, false, 2},
                        {{kIdOk, kIdYes}, true, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers.size() * 10 + c.answers.back());
    Saver s(2345);
    // The parent of the model folder does not exist, and the folder step does not create it, so
    // making KVR100/ fails.
    s.t.state().image.exeFolder = s.t.programDir.path() + "missing/";
    for (const int answer : c.answers) s.t.desktop.AnswerBox(answer);
    StartEventLog(s.t);

    EXPECT_EQ(SaveModifiedCod(s.t.session), c.goesOn);

    const std::string folder = s.t.programDir.path() + "missing/KVR100/";
    ASSERT_EQ(s.t.desktop.boxes.size(), c.boxes);
    const MessageBoxRequest& box = s.t.desktop.boxes[0];
    EXPECT_EQ(box.caption, "Creating Fodler");
    EXPECT_EQ(box.text, "No such file or directory\r\n Error during creating folder: \r\n" + folder);
    EXPECT_EQ(box.buttons, MbButtons::OkCancel);
    EXPECT_EQ(box.icon, MbIcon::Warning);
    EXPECT_EQ(box.owner, MbOwner::MainWindow);
    // The second box comes from the failed write, so it also tells whether a write was tried:
    // Cancel at the first box ends the save before that. The warning count and codSaveProblem
    // follow the write, not the folder.
    const bool saveTried = c.boxes == 2;
    if (saveTried) {
      const MessageBoxRequest& question = s.t.desktop.boxes[1];
      EXPECT_EQ(question.caption, "Saving COD File");
      EXPECT_EQ(question.text, "The modified COD file could not be saved in\r\n" + folder +
                                   "\r\n(No such file or directory).\r\n" + kCodNotSavedQuestion);
      EXPECT_EQ(question.buttons, MbButtons::YesNo);
    }
    const auto events = LoggedEvents(s.t);
    EXPECT_TRUE(Has(events, Event("No such file or directory", folder)));
    EXPECT_EQ(Has(events, Event("Saving COD File. CreateFile", "INVALID_HANDLE_VALUE", '!')), saveTried);
    EXPECT_EQ(s.t.state().readings.warningCount, saveTried ? 1 : 0);
    EXPECT_EQ(s.t.state().image.codSaveProblem, saveTried ? "No such file or directory" : "");
    EXPECT_EQ(s.t.state().image.pendingCodPath, "");
    EXPECT_EQ(s.t.state().report.reportPath, "");
    // This status is for an operator who answers No after the failed write; Cancel at the folder
    // box and Yes must not leave it.
    EXPECT_EQ(s.t.state().report.statusText == "The modified COD file could not be saved",
              saveTried && !c.goesOn);
    EXPECT_EQ(s.t.state().report.reportFolder, folder);
    EXPECT_TRUE(FolderEntries(s.t.programDir.path()) == std::vector<std::string>{"source.cod"});
  }
}

// The folder step says why a folder cannot be made, in the text the preparation then shows,
// and asks nothing itself.
TEST(CreateModelFolder, SaysWhyWithoutAsking) {
  struct Case { const char* name; const char* exeFolder; bool usable; };
  // The rows depend on their order: the first creates KVR100/ and the second finds it there, in
  // the same session.
  const Case cases[] = {{"new folder", "", true}, {"there already", "", true},
                        {"parent missing", "missing/", false}};
  Saver s(2345);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s.t.state().image.exeFolder = s.t.programDir.path() + c.exeFolder;
    const std::string folder = s.t.state().image.exeFolder + "KVR100/";
    const ModelFolder made = CreateModelFolder(s.t.session);
    EXPECT_EQ(made.usable, c.usable);
    const std::string why = "No such file or directory\r\n Error during creating folder: \r\n";
    EXPECT_EQ(made.errorText, c.usable ? "" : why + folder);
    EXPECT_EQ(s.t.state().report.reportFolder, folder);
    EXPECT_TRUE(s.t.desktop.boxes.empty());
  }
}

// A write that runs out of room half-way: the file size limit stops it after 4 KiB. The
// pending file of the earlier save stays whole, and the operator is asked before the
// transfer; the safe answer stops.
TEST(SaveModifiedCod, AFailedWriteLeavesThePreviousFile) {
  // The largest file is needed here, as the default 2048 bytes would fit under the 4096-byte limit
  // and the save would succeed.
  Saver s(2345, kMaxCodFileSize);
  const std::string folder = s.t.programDir.path() + "KVR100/";
  ASSERT_TRUE(SaveModifiedCod(s.t.session));
  const std::string previous = s.Saved(folder + "KVR_2345.pending.COD");
  s.t.state().image.ProgramImage[500] ^= 0xFF;
  s.t.desktop.AnswerBox(kIdNo);
  StartEventLog(s.t);

  rlimit saved {};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 4096;
  // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the write
  // fail with EFBIG, whose text is the "File too large" checked below. The limit holds for the
  // whole test process, so it is put back right after the call, before a failed ASSERT can leave
  // the function.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  const bool result = SaveModifiedCod(s.t.session);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(result);
  ASSERT_EQ(s.t.desktop.boxes.size(), 1u);
  EXPECT_EQ(s.t.desktop.boxes[0].caption, "Saving COD File");
  EXPECT_EQ(s.t.state().image.codSaveProblem, "File too large");
  EXPECT_EQ(s.Saved(folder + "KVR_2345.pending.COD"), previous);
  EXPECT_EQ(FolderEntries(folder), (std::vector<std::string>{"KVR_2345.pending.COD", "preview.htm"}));
  const auto events = LoggedEvents(s.t);
  EXPECT_TRUE(Has(events, Event("Saving COD File. CreateFile", "INVALID_HANDLE_VALUE", '!')));
  EXPECT_FALSE(Has(events, Event("Writing COD file", "19994")));
}

// A save killed midway leaves its temporary file; the next save in the folder removes those
// of our own naming that nobody holds, and leaves everything else alone.
TEST(SaveModifiedCod, TheNextSaveRemovesTemporariesLeftByAKilledSave) {
  Saver s(2345);
  const std::string folder = s.t.programDir.path() + "KVR100/";
  ASSERT_TRUE(EnsureFolder(folder));
  // A temporary's name is a dot, the name of a file a save writes, another dot and six letters or
  // digits. The kept names miss this in different ways: "toolong" has seven characters, while
  // "backup" has six but follows a name that is not ours.
  const std::vector<std::string> stale = {".KVR_2345.COD.Ab12Cd", ".preview.htm.x1Y2z3",
                                          ".KVR_7.htm.QQQQQQ", ".KVR_-5.COD.000000",
                                          ".KVR_2345.pending.COD.aB3dE5", ".KVR_2345.12.htm.zZ9yY8"};
  const std::vector<std::string> kept = {
      ".KVR_2345.COD.held01",    // its writer still holds it
      ".KVR_2345.COD.fresh1",    // written a moment ago
      ".bashrc.backup",          // not ours
      ".KVR_2345.COD.toolong",   // not our naming
      ".KVR_2345.txt.Ab12Cd",    // no file a save writes
      ".KVR_2345.old.COD.Ab12Cd",   // neither pending nor a numbered record
      "notes.txt"};
  for (const auto& name : stale) WriteFileBytes(folder + name, "half a file");
  for (const auto& name : kept) WriteFileBytes(folder + name, "keep");
  const timeval aMinuteAgo[2] = {{std::time(nullptr) - 60, 0}, {std::time(nullptr) - 60, 0}};
  for (const auto& name : stale) ASSERT_EQ(utimes((folder + name).c_str(), aMinuteAgo), 0);
  for (const auto& name : kept) {
    // Left with its real time, so its age is the one thing that protects it; the held file is made
    // old like the rest, so that it is the lock that saves it.
    if (name == ".KVR_2345.COD.fresh1") continue;
    ASSERT_EQ(utimes((folder + name).c_str(), aMinuteAgo), 0);
  }
  const int held = open((folder + ".KVR_2345.COD.held01").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  // flock locks belong to the open file description, so the save meets this one even though it
  // runs in the same process. The descriptor stays open until the save is over, as closing it
  // releases the lock.
  ASSERT_EQ(flock(held, LOCK_EX), 0);

  ASSERT_TRUE(SaveModifiedCod(s.t.session));
  close(held);

  std::vector<std::string> expected = kept;
  expected.insert(expected.end(), {"KVR_2345.pending.COD", "preview.htm"});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FolderEntries(folder), expected);
}

}  // namespace
}  // namespace velunor::test
