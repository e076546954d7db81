// Kills a process while it saves the modified COD file and writes "preview.htm", at many
// points, and checks that each target file is always either the previous one or the new
// one, never truncated or mixed.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include "sim/SyntheticCod.h"
#include "TempDir.h"
#include "TestSession.h"
#include "image/CodFile.h"
#include "update/SaveModifiedCod.h"
#include "update/SerialNumberQuestion.h"

namespace velunor {
namespace {

using test::ReadFileBytes;
using test::TempDir;

constexpr int kSerial = 2345;

// In a child process: loads `codPath`, patches the serial number and saves into the
// program folder `programFolder`. Writes one byte to `ready` just before the save starts.
// Its session's own folders are made in `scratch`, which the parent removes: a killed
// child removes nothing.
[[noreturn]] void SaveInChild(const std::string& programFolder, const std::string& codPath,
                              const std::string& scratch, int ready) {
  setenv("TMPDIR", scratch.c_str(), 1);
  test::TestSession t;
  t.desktop.autoOk = true;
  t.state().options.productionMode = true;
  t.state().readings.serialNumber = kSerial;
  t.state().image.exeDrive = "";
  t.state().image.exeFolder = programFolder;
  t.state().image.codFilePath = codPath;
  bool fine = LoadCodFile(t.session) && PatchSerialNumber(t.session);
  SealImage(t.session);
  const char go = 'g';
  fine = fine && write(ready, &go, 1) == 1;
  fine = fine && SaveModifiedCod(t.session);
  _exit(fine ? 0 : 3);
}

pid_t StartSave(const std::string& programFolder, const std::string& codPath,
                const std::string& scratch) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    SaveInChild(programFolder, codPath, scratch, pipeEnds[1]);
  }
  close(pipeEnds[1]);
  char go = 0;
  const bool started = read(pipeEnds[0], &go, 1) == 1;
  close(pipeEnds[0]);
  return started ? child : -1;
}

int Wait(pid_t child) {
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

TEST(CrashSafety, KilledSavesLeaveOldOrNewFilesOnly) {
  TempDir program;
  TempDir sources;
  TempDir scratch;   // the children's own folders
  const std::string savedCod = program.File("KVR100/KVR_2345.pending.COD");
  const std::string preview = program.File("KVR100/preview.htm");
  std::mt19937 random(7);

  std::string previousCod;
  std::string previousPreview;
  int killedMidway = 0;
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    SyntheticCod cod;
    cod.size = 19994;
    cod.fillerSeed = static_cast<std::uint32_t>(round + 1);
    const std::string codPath = sources.File("round.cod");
    test::WriteFileBytes(codPath, cod.BuildString());

    // A save killed at a random moment.
    const pid_t victim = StartSave(program.path(), codPath, scratch.path());
    ASSERT_GT(victim, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 4000));
    kill(victim, SIGKILL);
    const int status = Wait(victim);
    if (WIFSIGNALED(status)) ++killedMidway;
    const std::string codAfterKill = ReadFileBytes(savedCod);
    const std::string previewAfterKill = ReadFileBytes(preview);

    // The same save run to its end gives this round's new files.
    const pid_t complete = StartSave(program.path(), codPath, scratch.path());
    ASSERT_GT(complete, 0);
    ASSERT_EQ(Wait(complete), 0);
    const std::string newCod = ReadFileBytes(savedCod);
    const std::string newPreview = ReadFileBytes(preview);
    ASSERT_EQ(newCod.size(), 19994u);

    EXPECT_TRUE(codAfterKill == previousCod || codAfterKill == newCod);
    EXPECT_TRUE(previewAfterKill == previousPreview || previewAfterKill == newPreview);
    previousCod = newCod;
    previousPreview = newPreview;
  }
  EXPECT_GT(killedMidway, 0);
}

}  // namespace
}  // namespace velunor
