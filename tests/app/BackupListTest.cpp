// The listing of the backups a user can put back: newest first, each whole, without a
// proof, or refused by its proof with the reason; a serial number narrows it to one folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CodTestFiles.h"
#include "PlcHarness.h"
#include "app/BackupList.h"
#include "core/Sha256.h"
#include "image/BackupProof.h"

namespace velunor::test {
namespace {

// A backup at `name` in the serial's folder, its proof's time changed to `time`.
std::string Put(PlcHarness& plc, int serial, const std::string& name, const std::string& bytes,
                const std::string& time) {
  const std::string folder = plc.t.RootFile("backups/" + std::to_string(serial));
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/" + name;
  PutSavedProgram(path, bytes, serial);
  std::string proof = ReadFileBytes(path + ".proof");
  proof.replace(proof.find("2026-12-21T22:35:00Z"), 20, time);
  WriteFileBytes(path + ".proof", proof);
  return path;
}

TEST(BackupList, NewestFirstEachWithWhetherItIsWhole) {
  PlcHarness plc;
  SyntheticCod program;
  program.size = 1500;
  const std::string bytes = program.BuildString();
  const std::string older = Put(plc, 2345, "20261220T080000Z.upd", bytes, "2026-12-20T08:00:00Z");
  const std::string newest = Put(plc, 2345, "20261222T090000Z.upd", bytes, "2026-12-22T09:00:00Z");
  const std::string cut = Put(plc, 3456, "20261221T100000Z.upd", bytes, "2026-12-21T10:00:00Z");
  WriteFileBytes(cut, bytes.substr(0, 700));
  const std::string unproved = Put(plc, 2345, "20261219T070000Z.upd", bytes, "2026-12-19T07:00:00Z");
  std::filesystem::remove(unproved + ".proof");
  WriteFileBytes(plc.t.RootFile("backups/2345/notes.txt"), "not a backup");

  const std::vector<BackupEntry> all = ListBackups(plc.session());
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].path, newest);
  EXPECT_EQ(all[1].path, cut);
  EXPECT_EQ(all[2].path, older);
  EXPECT_EQ(all[3].path, unproved);
  EXPECT_EQ(all[0].state, kWholeState);
  EXPECT_EQ(all[0].savedAt, "2026-12-22 09:00:00 UTC");
  EXPECT_EQ(all[0].size, 1500);
  EXPECT_EQ(all[0].sha256, Sha256Hex(std::vector<std::uint8_t>(bytes.begin(), bytes.end())));
  EXPECT_EQ(all[1].serial, 3456);
  EXPECT_EQ(all[1].state, "the file is cut: 700 bytes, its proof says 1500");
  EXPECT_EQ(all[1].size, 700);
  EXPECT_EQ(all[3].state, kNoProofState);
  // The unproved one has only its name to tell its time.
  EXPECT_EQ(all[3].savedAt, "2026-12-19 07:00:00 UTC");
  EXPECT_EQ(BackupLine(all[0]), "2345\t2026-12-22 09:00:00 UTC\t1500\t" + all[0].sha256 + "\twhole\t" + newest);

  const std::vector<BackupEntry> one = ListBackups(plc.session(), 3456);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].path, cut);
  EXPECT_TRUE(ListBackups(plc.session(), 9999).empty());
}

}  // namespace
}  // namespace velunor::test
