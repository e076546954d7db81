// The Win32 platform layer under wine: the registry settings, the root folder, the file
// store, the atomic replacement, the port names and the opener's refusals, the log's line
// ends.
#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <setupapi.h>
// windows.h names its own ReplaceFile; FileStore's member keeps its name here.
#undef ReplaceFile

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "OpenThrough.h"
#include "TempDir.h"
#include "core/FileSystemPath.h"
#include "platform/AtomicFile.h"
#include "platform/SystemErrors.h"
#include "platform/win32/RegistrySettings.h"
#include "platform/win32/Win32Platform.h"
#include "platform/win32/Win32PortDescription.h"
#include "platform/win32/Win32SerialPort.h"

namespace velunor {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// Counts the direct entries of the folder, names with a leading dot included, so a leftover
// temporary file shows up in the number.
std::size_t FilesIn(const std::string& folder) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                                std::filesystem::directory_iterator()));
}

// Two keys of this test's own under HKEY_CURRENT_USER stand for the user's key and the
// machine's key of an earlier installation; both go when the test ends.
class Registry : public ::testing::Test {
 protected:
  // Runs after a failed assertion too. The keys used by the tests all lie below base_, so deleting
  // that one tree removes them.
  void TearDown() override { DeleteRegistryTree(base_); }

  // The process id keeps runs at the same time apart. This member must stay ahead of the keys,
  // which are initialised from it in declaration order.
  const std::string basePath_ =
      "Software\\Velunor\\RegistryTest-" + std::to_string(GetCurrentProcessId());
  RegistryKey base_{RegistryKey::CurrentUser, basePath_};
  RegistryKey user_{RegistryKey::CurrentUser, basePath_ + "\\User"};
  RegistryKey machine_{RegistryKey::CurrentUser, basePath_ + "\\Machine"};
};

TEST_F(Registry, WritesTheUserKeyAndReadsTheMachineKeyWhereTheUserKeyLacksAValue) {
  // This object writes to the machine key by taking it as its first, writable key. Its fallback
  // key holds nothing, so what it reads can come only from the machine key.
  RegistrySettings earlier(machine_, RegistryKey{RegistryKey::CurrentUser, basePath_ + "\\None"});
  earlier.Put("Last Port", "COM2");
  earlier.Put("Operator 0", "Anna");

  RegistrySettings settings(user_, machine_);
  EXPECT_EQ(settings.Get("Last Port"), "COM2");
  // From here on both keys hold "Last Port" and the user's wins, while "Operator 0" is still found
  // in the machine key alone.
  settings.Put("Last Port", "\\\\.\\COM12");
  EXPECT_EQ(settings.Get("Last Port"), "\\\\.\\COM12");
  EXPECT_EQ(settings.Get("Operator 0"), "Anna");
  EXPECT_EQ(settings.Get("Operator 1"), std::nullopt);
  // The machine's value is left as it was.
  EXPECT_EQ(earlier.Get("Last Port"), "COM2");
}

TEST_F(Registry, ValuesAreStringsWithTheirTerminatingZero) {
  RegistrySettings settings(user_, machine_);
  settings.Put("Last Customer", "M\xFCller & Co = 1");
  settings.Put("Last Comment", "");
  EXPECT_EQ(settings.Get("Last Customer"), "M\xFCller & Co = 1");
  EXPECT_EQ(settings.Get("Last Comment"), "");

  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, user_.path.c_str(), 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  DWORD type = 0;
  DWORD size = 0;
  ASSERT_EQ(RegQueryValueExW(key, L"Last Customer", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  // Stored wide: 15 characters and the zero, two bytes each, "ü" as itself.
  EXPECT_EQ(size, 32u);
  wchar_t wide[16] = {};
  DWORD wideSize = sizeof wide;
  ASSERT_EQ(RegQueryValueExW(key, L"Last Customer", nullptr, &type, reinterpret_cast<BYTE*>(wide), &wideSize),
            ERROR_SUCCESS);
  EXPECT_EQ(std::wstring(wide), L"M\u00fcller & Co = 1");
  // A value another program stored with characters past ISO 8859-1 reads whole.
  const std::wstring city = L"\u0141\u00f3d\u017a";
  RegSetValueExW(key, L"Last Comment", 0, REG_SZ, reinterpret_cast<const BYTE*>(city.c_str()),
                 static_cast<DWORD>((city.size() + 1) * sizeof(wchar_t)));
  EXPECT_EQ(settings.Get("Last Comment"), "\xC5\x81\xC3\xB3" "d\xC5\xBA");
  // A value of another type is not a setting.
  const DWORD number = 7;
  RegSetValueExA(key, "Last Operator", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
  RegCloseKey(key);
  EXPECT_EQ(settings.Get("Last Operator"), std::nullopt);
}

// What the operator typed is stored as typed, in UTF-16, and read back the same.
TEST_F(Registry, TypedTextsAreStoredWhole) {
  const struct {
    const char* held;
    const wchar_t* stored;
  } cases[] = {
      {"Ma\xDF \xDF", L"Ma\u00df \u00df"},
      {"Ma\xC3\x9F \xC3\x9F\xE2\x82\xAC \xCE\x94", L"Ma\u00df \u00df\u20ac \u0394"},
      {"\xE8\xA9\xA6\xE9\xA8\x93 \xF0\x9F\x98\x80", L"\u8a66\u9a13 \U0001F600"},
  };
  RegistrySettings settings(user_, machine_);
  for (const auto& c : cases) {
    settings.Put("Last Customer", c.held);
    EXPECT_EQ(settings.Get("Last Customer"), c.held);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, user_.path.c_str(), 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    wchar_t wide[32] = {};
    DWORD size = sizeof wide - sizeof(wchar_t);
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExW(key, L"Last Customer", nullptr, &type, reinterpret_cast<BYTE*>(wide), &size),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(std::wstring(wide), c.stored);
  }
}

TEST_F(Registry, LongValuesAreReadWhole) {
  RegistrySettings settings(user_, machine_);
  // Stored wide with its zero this takes 602 bytes, so a reader with a short fixed buffer would
  // cut it or fail.
  const std::string text(300, 'x');
  settings.Put("Last Comment", text);
  EXPECT_EQ(settings.Get("Last Comment"), text);
}

// The first three inputs after the name are those of RootFolderFor in its own order. An empty
// string stands for an override or a folder that is not set.
struct RootCase {
  const char* name;
  const char* rootOverride;
  bool driveRootWritable;
  const char* localAppData;
  const char* expected;
};

TEST(RootFolder, OverrideThenDriveRootThenPerUserFolder) {
  // The rows follow the order of precedence. An override wins even over a writable drive root and
  // gets forward slashes and exactly one closing slash. The per-user folder is used only when the
  // drive root is not writable, and without one the drive root is the answer all the same.
  const RootCase cases[] = {
      {"override", "D:\\velunor", true, "C:\\Users\\op\\AppData\\Local", "D:/velunor/"},
      {"override with its slash", "D:/velunor/", false, "", "D:/velunor/"},
      {"drive root writable", "", true, "C:\\Users\\op\\AppData\\Local", "C:/"},
      {"normal user", "", false, "C:\\Users\\op\\AppData\\Local",
       "C:/Users/op/AppData/Local/Velunor/VelunorUpdater/"},
      {"no local application data", "", false, "", "C:/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RootFolderFor(c.rootOverride, c.driveRootWritable, c.localAppData), c.expected);
  }
}

TEST(RootFolder, TheProgramPathIsTheRunningExecutableWithForwardSlashes) {
  const Platform platform = Win32Platform();
  EXPECT_EQ(platform.programPath.find('\\'), std::string::npos);
  // This ties the test to the name of its executable; renaming the build target makes it fail.
  EXPECT_TRUE(platform.programPath.ends_with("/test_win32.exe")) << platform.programPath;
  // File names are appended to the folder directly, so the closing slash is part of its form.
  EXPECT_TRUE(platform.rootFolder.ends_with("/")) << platform.rootFolder;
}

TEST(Win32FileStore, ReadsBinaryBytesWithSizeAndTime) {
  TempDir dir;
  // The length is given because the bytes contain a zero. The mix of CR, LF and 0x1A would come
  // back changed or cut short if the file were read in text mode.
  const std::string bytes("\x02\r\n\x1A\n\r\0\xFF", 8);
  WriteFileBytes(dir.File("a.cod"), bytes);
  using namespace std::chrono;
  // Whole seconds in UTC, because ModifiedTime is compared as a count of seconds since 1970, here
  // 1099814700.
  const sys_seconds when = sys_days{year{2004} / 11 / 7} + hours{8} + minutes{5};
  std::filesystem::last_write_time(dir.File("a.cod"), file_clock::from_sys(when));

  Win32FileStore files;
  const auto file = files.OpenToRead(dir.File("a.cod"));
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Size(), 8);
  EXPECT_EQ(file->ModifiedTime(), when.time_since_epoch().count());
  std::uint8_t into[16] = {};
  int error = 0;
  EXPECT_EQ(file->Read(into, error), 8);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(into), 8), bytes);
  // The buffer of 16 is larger than the file, so the first read takes all 8 bytes and the second
  // reports the end as 0.
  EXPECT_EQ(file->Read(into, error), 0);

  // A missing file, a folder and a device each give a null pointer. "NUL" is the telling case:
  // Windows itself opens that name, so a successful open is not enough to accept it.
  EXPECT_EQ(files.OpenToRead(dir.File("missing.cod")), nullptr);
  EXPECT_EQ(files.OpenToRead(dir.path()), nullptr);
  EXPECT_EQ(files.OpenToRead("NUL"), nullptr);
}

// Every call of the file store, the rename of a production record's pending files included,
// reaches a folder named outside the ANSI code page.
TEST(Win32FileStore, EveryCallReachesAFolderNamedOutsideTheAnsiCodePage) {
  TempDir dir;
  Win32FileStore files;
  const std::string folder = dir.path() + "Pr\xC3\xBC" "fung/\xCE\x94\xCE\xBF\xCE\xBA\xCE\xB9\xCE\xBC\xCE\xAE/"
                             "\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82/\xE8\xA9\xA6\xE9\xA8\x93/";
  ASSERT_TRUE(files.EnsureFolder(folder));
  const Result replaced = files.ReplaceFile(folder + "KVR_2345.pending.COD", "cod");
  ASSERT_TRUE(replaced) << replaced.reason();
  const Result renamed = files.RenameFile(folder + "KVR_2345.pending.COD", folder + "KVR_2345.COD");
  ASSERT_TRUE(renamed) << renamed.reason();
  const Result appended = files.AppendToFile(folder + "runs.jsonl", "{}\n");
  ASSERT_TRUE(appended) << appended.reason();
  const auto read = files.OpenToRead(folder + "KVR_2345.COD");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Size(), 3);
  const std::filesystem::path wide = FileSystemPath(folder);
  EXPECT_TRUE(std::filesystem::is_regular_file(wide / "KVR_2345.COD"));
  EXPECT_FALSE(std::filesystem::exists(wide / "KVR_2345.pending.COD"));
  EXPECT_TRUE(std::filesystem::is_regular_file(wide / "runs.jsonl"));
  // The log's own stream and the standard library's paths go the same way.
  std::FILE* log = OpenFile(folder + "updater.log", "a");
  ASSERT_NE(log, nullptr);
  std::fputs("line\n", log);
  std::fclose(log);
  EXPECT_TRUE(std::filesystem::is_regular_file(wide / "updater.log"));
  EXPECT_NE(wide.wstring().find(L"\u0394\u03bf\u03ba\u03b9\u03bc\u03ae/\u0422\u0435\u0441\u0442/\u8a66\u9a13/"),
            std::wstring::npos);
}

TEST(Win32FileStore, FoldersAreMadeAndAnExistingOneIsTold) {
  TempDir dir;
  Win32FileStore files;
  // Both kinds of slash are mixed and the path ends in one. None of the three levels exists yet,
  // so EnsureFolder has to make the parents as well.
  const std::string nested = dir.path() + "KVR100\\sub/deeper\\";
  EXPECT_TRUE(files.EnsureFolder(nested));
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("KVR100/sub/deeper")));
  std::string text;
  EXPECT_EQ(files.CreateFolder(dir.File("KVR40"), text), FolderCreation::Created);
  EXPECT_EQ(files.CreateFolder(dir.File("KVR40"), text), FolderCreation::AlreadyExists);
  EXPECT_EQ(text, SystemErrorText(ERROR_ALREADY_EXISTS));
  EXPECT_FALSE(text.empty());
  // Unlike EnsureFolder, CreateFolder makes a single level, so a missing parent is a failure.
  EXPECT_EQ(files.CreateFolder(dir.File("missing/KVR40"), text), FolderCreation::Failed);
}

TEST(AtomicFile, ReplacesWholeInBinaryAndLeavesNoTemporaryFile) {
  TempDir dir;
  // The old contents are longer than the new, so overwriting without cutting the file would leave
  // a tail that the comparison finds.
  WriteFileBytes(dir.File("data.upd"), "old contents that are longer");
  const std::string bytes("\x02\n\r\n\x1A", 5);
  ASSERT_TRUE(WriteFileAtomically(dir.File("data.upd"), bytes));
  EXPECT_EQ(ReadFileBytes(dir.File("data.upd")), bytes);
  ASSERT_TRUE(WriteFileAtomically(dir.File("new.upd"), "x"));
  // Just data.upd and new.upd; a temporary file left by either save would make it three.
  EXPECT_EQ(FilesIn(dir.path()), 2u);
}

TEST(AtomicFile, AFailedReplacementKeepsTheOldFileAndTellsWhy) {
  TempDir dir;
  const Result missing = WriteFileAtomically(dir.File("missing/target"), "x");
  EXPECT_FALSE(missing);
  EXPECT_EQ(missing.reason(), SystemErrorText(ERROR_PATH_NOT_FOUND));

  // A target held open without sharing cannot be replaced: the old bytes stay, the
  // temporary file goes.
  WriteFileBytes(dir.File("target"), "old");
  const HANDLE held = CreateFileA(dir.File("target").c_str(), GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const Result heldOpen = WriteFileAtomically(dir.File("target"), "new");
  CloseHandle(held);
  EXPECT_FALSE(heldOpen);
  EXPECT_FALSE(heldOpen.reason().empty());
  EXPECT_EQ(ReadFileBytes(dir.File("target")), "old");
  EXPECT_EQ(FilesIn(dir.path()), 1u);
}

// A killed save leaves ".NAME.<process>-<n>"; the next save removes it once it is old and
// nobody holds it, and leaves alone what is fresh, held, or not ours.
TEST(AtomicFile, StaleTemporariesOfOurTargetsAreRemoved) {
  TempDir dir;
  const auto age = [&](const std::string& name) {
    const HANDLE file = CreateFileA(dir.File(name).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A failed ASSERT inside the lambda leaves the lambda only; the test itself goes on and is
    // marked as failed.
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER t{{now.dwLowDateTime, now.dwHighDateTime}};
    // File times count in units of 100 ns, so 60 seconds are 600,000,000 units.
    t.QuadPart -= 60ull * 10'000'000ull;   // a minute ago
    const FILETIME old{t.LowPart, t.HighPart};
    SetFileTime(file, nullptr, nullptr, &old);
    CloseHandle(file);
  };
  // Of these four aged files only the first may go. The second will be held open, the third
  // belongs to a target the predicate refuses, and the last does not end in two numbers.
  for (const char* name : {".KVR_2345.COD.12-34", ".KVR_2345.COD.56-78", ".other.txt.12-34",
                           ".KVR_2345.COD.not-ours"}) {
    WriteFileBytes(dir.File(name), "partial");
    age(name);
  }
  WriteFileBytes(dir.File(".KVR_2345.COD.90-12"), "fresh");
  // Opened only after ageing, because age() asks for the file without sharing and would be refused
  // while this handle is open.
  const HANDLE held = CreateFileA(dir.File(".KVR_2345.COD.56-78").c_str(), GENERIC_READ, 0,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // The predicate is given the target's name alone, without the leading dot and the number suffix.
  RemoveStaleTemporaryFiles(dir.path(), [](std::string_view target) {
    return target == "KVR_2345.COD";
  });
  CloseHandle(held);
  EXPECT_FALSE(std::filesystem::exists(dir.File(".KVR_2345.COD.12-34")));
  for (const char* kept : {".KVR_2345.COD.56-78", ".other.txt.12-34", ".KVR_2345.COD.not-ours",
                           ".KVR_2345.COD.90-12"}) {
    EXPECT_TRUE(std::filesystem::exists(dir.File(kept))) << kept;
  }
}

TEST(Win32Ports, TheListIsComOneToFortyInBothNameForms) {
  const auto names = Win32PortNames();
  ASSERT_EQ(names.size(), 40u);
  EXPECT_EQ(names[0], "COM1");
  EXPECT_EQ(names[8], "COM9");
  EXPECT_EQ(names[9], "\\\\.\\COM10");
  EXPECT_EQ(names[39], "\\\\.\\COM40");
  const auto candidates = Win32PortOpener().CandidatePorts();
  ASSERT_GE(candidates.size(), names.size());
  EXPECT_TRUE(std::equal(names.begin(), names.end(), candidates.begin()));
}

TEST(Win32Ports, TheComPortsAmongTheSystemsDosDevicesAreFound) {
  const struct {
    const char* name;
    std::wstring devices;
    std::vector<int> numbers;
  } cases[] = {
      {"none", std::wstring(L"C:\0PhysicalDrive0\0NUL\0", 20), {}},
      {"ports in any case and order, once each", std::wstring(L"com7\0COM3\0COM57\0Com7\0LPT1\0", 30), {3, 7, 57}},
      {"not COM ports", std::wstring(L"COM\0COM0\0COM01\0COMA\0COM1X\0COM257\0CNCA0\0", 44), {}},
      {"the last name without its end", std::wstring(L"COM12\0COM256", 13), {12, 256}},
  };
  for (const auto& c : cases) EXPECT_EQ(ComPortNumbersIn(c.devices), c.numbers) << c.name;
}


TEST(Win32Ports, WhatIsNotAPortIsRefusedWithAHint) {
  TempDir dir;
  WriteFileBytes(dir.File("file.txt"), "not a port");
  Win32PortOpener opener;
  std::string reason;
  EXPECT_EQ(test::OpenThrough(opener, "\\\\.\\COM39", reason), nullptr);
  EXPECT_TRUE(reason.ends_with(" - the port is not found or unplugged")) << reason;
  reason.clear();
  EXPECT_EQ(test::OpenThrough(opener, dir.File("file.txt"), reason), nullptr);
  EXPECT_TRUE(reason.ends_with(" - the name is not a serial port")) << reason;
}

// A device of the Ports class registered for the test, as a driver's installation leaves
// one: its hardware key names the port, its friendly name is what Device Manager shows.
class RegisteredPort {
 public:
  RegisteredPort(const wchar_t* portName, const wchar_t* friendlyName) {
    static constexpr GUID kPortsClass = {0x4d36e978, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};
    devices_ = SetupDiCreateDeviceInfoList(&kPortsClass, nullptr);
    device_.cbSize = sizeof(device_);
    if (devices_ == INVALID_HANDLE_VALUE ||
        !SetupDiCreateDeviceInfoW(devices_, L"VelunorTestPort", &kPortsClass, nullptr, nullptr,
                                  DICD_GENERATE_ID, &device_) ||
        !SetupDiRegisterDeviceInfo(devices_, &device_, 0, nullptr, nullptr, nullptr)) {
      return;
    }
    registered_ = true;
    SetupDiSetDeviceRegistryPropertyW(devices_, &device_, SPDRP_FRIENDLYNAME,
                                      reinterpret_cast<const BYTE*>(friendlyName),
                                      static_cast<DWORD>((wcslen(friendlyName) + 1) * sizeof(wchar_t)));
    HKEY key = SetupDiCreateDevRegKeyW(devices_, &device_, DICS_FLAG_GLOBAL, 0, DIREG_DEV, nullptr, nullptr);
    if (key != INVALID_HANDLE_VALUE) {
      RegSetValueExW(key, L"PortName", 0, REG_SZ, reinterpret_cast<const BYTE*>(portName),
                     static_cast<DWORD>((wcslen(portName) + 1) * sizeof(wchar_t)));
      RegCloseKey(key);
    }
  }
  ~RegisteredPort() {
    if (registered_) SetupDiRemoveDevice(devices_, &device_);
    if (devices_ != INVALID_HANDLE_VALUE) SetupDiDestroyDeviceInfoList(devices_);
  }
  bool registered() const { return registered_; }

 private:
  HDEVINFO devices_ = INVALID_HANDLE_VALUE;
  SP_DEVINFO_DATA device_ = {};
  bool registered_ = false;
};

TEST(Win32Ports, TheDescriptionIsTheFriendlyNameOfTheDeviceThatHoldsThePort) {
  const std::pair<const char*, const char*> kBareNames[] = {
      {"COM3", "COM3"}, {"com3", "COM3"}, {"\\\\.\\COM12", "COM12"}, {"\\\\.\\com12", "COM12"}};
  for (const auto& [name, bare] : kBareNames) EXPECT_EQ(BareComName(name), bare) << name;

  RegisteredPort adapter(L"COM37", L"Bench Adapter Port (COM37)");
  if (!adapter.registered()) GTEST_SKIP() << "this system registers no test device";
  Win32PortOpener opener;
  EXPECT_EQ(opener.Describe("COM37"), "Bench Adapter Port (COM37)");
  EXPECT_EQ(opener.Describe("\\\\.\\com37"), "Bench Adapter Port (COM37)");
  EXPECT_EQ(opener.Describe("COM3"), "");     // not COM37's prefix
  EXPECT_EQ(opener.Describe("COM370"), "");
}

// A run record begins on a line of its own, after a line an earlier writer left torn.
TEST(Win32FileStore, AnAppendedRecordBeginsALine) {
  const std::pair<std::string, std::string> kCases[] = {
      {"", "{\"b\":2}\n"},
      {"{\"a\":1}\n", "{\"a\":1}\n{\"b\":2}\n"},
      {"{\"a\":1}\n{\"to", "{\"a\":1}\n{\"to\n{\"b\":2}\n"},
  };
  for (const auto& [before, after] : kCases) {
    SCOPED_TRACE(before);
    TempDir dir;
    if (!before.empty()) WriteFileBytes(dir.File("runs.jsonl"), before);
    Win32FileStore store;
    std::string reason;
    const Result appended = store.AppendToFile(dir.File("runs.jsonl"), "{\"b\":2}\n");
    EXPECT_TRUE(appended) << appended.reason();
    EXPECT_EQ(ReadFileBytes(dir.File("runs.jsonl")), after);
  }
}

}  // namespace
}  // namespace velunor
