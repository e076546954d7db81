// The POSIX port opener: what opens, what is refused and why, and the port list.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <vector>

#include "OpenThrough.h"
#include "PseudoTerminal.h"
#include "TempDir.h"
#include "platform/posix/PosixPlatform.h"
#include "platform/posix/PosixSerialPort.h"

namespace velunor::test {
namespace {

TEST(PosixPortOpener, NamesThatAreNoTerminalAreRefused) {
  TempDir dir;
  WriteFileBytes(dir.File("file"), "x");
  PosixPortOpener opener(PosixPortConfig{"/sys/class/tty/", dir.path(), ""});
  struct Case { std::string name; const char* hint; };
  const Case cases[] = {
      {dir.File("file"), "not a serial port"},
      {"/dev/null", "not a serial port"},
      {dir.path(), ""},
      {dir.File("missing"), "not found or unplugged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string reason;
    EXPECT_EQ(OpenThrough(opener, c.name, reason), nullptr);
    EXPECT_FALSE(reason.empty());
    EXPECT_NE(reason.find(c.hint), std::string::npos) << reason;
  }
}

TEST(PosixPortOpener, OpensATerminalExclusively) {
  Pty pty;
  TempDir dir;
  PosixPortOpener opener(PosixPortConfig{"/sys/class/tty/", dir.path(), ""});
  std::string reason;
  auto port = OpenThrough(opener, pty.name, reason);
  ASSERT_NE(port, nullptr) << reason;
  std::string second;
  EXPECT_EQ(OpenThrough(opener, pty.name, second), nullptr);
  EXPECT_NE(second.find("in use by another program"), std::string::npos) << second;

  // Raw bytes both ways, nothing translated.
  const std::uint8_t out[] = {'C', 'R', '\r', 0x05};
  port->Write(out);
  std::uint8_t seen[8] = {};
  EXPECT_EQ(read(pty.master, seen, sizeof seen), 4);
  EXPECT_EQ(seen[2], '\r');
  EXPECT_EQ(port->BytesWaiting(), 0u);
  std::uint8_t none[4];
  EXPECT_EQ(port->Read(none), 0u);
  const std::uint8_t in[] = {'C', 'C', '\r', '\n'};
  ASSERT_EQ(write(pty.master, in, sizeof in), 4);
  EXPECT_TRUE(port->WaitReadable(1000));
  EXPECT_EQ(port->BytesWaiting(), 4u);
  port->Purge(kPurgeReceive);
  EXPECT_EQ(port->BytesWaiting(), 0u);

  port.reset();
  EXPECT_NE(OpenThrough(opener, pty.name, reason), nullptr);
}

// A name whose letters a desktop's box holds in ISO 8859-1 reaches the file system as its
// UTF-8 name; one given as UTF-8 is the same name.
TEST(PosixPortOpener, ANameWithLettersPastAsciiOpensHoweverItIsHeld) {
  Pty pty;
  TempDir dir;
  const std::string folder = dir.File("p\xC3\xB6rts");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(symlink(pty.name.c_str(), (folder + "/plc").c_str()), 0);
  PosixPortOpener opener(PosixPortConfig{"/sys/class/tty/", dir.path(), ""});
  for (const std::string& name : {dir.File("p\xF6rts/plc"), folder + "/plc"}) {
    std::string reason;
    EXPECT_NE(OpenThrough(opener, name, reason), nullptr) << reason;
  }
}

// The port asks for marked damaged bytes; a pseudo-terminal takes the marking and then
// doubles a good FF itself. With the marking switched off from the other side, that side
// writes the marks as a UART's driver would.
TEST(PosixSerialPort, MarkedBytesAreDecodedAndADamagedOneIsNamed) {
  struct Case {
    const char* name;
    bool kernelMarks;                  // the pseudo-terminal marks (doubles FF) itself
    std::vector<std::uint8_t> written; // by the other side
    std::vector<std::uint8_t> read;
    unsigned faults;
  };
  const Case cases[] = {
      {"a good FF through the terminal's own marking", true, {0x41, 0xFF, 0x42}, {0x41, 0xFF, 0x42}, 0},
      {"a damaged byte, marked", false, {0x30, 0xFF, 0x00, 0x31, 0xFF, 0xFF}, {0x30, 0x31, 0xFF},
       kParityError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pty pty;
    TempDir dir;
    PosixPortOpener opener(PosixPortConfig{"/sys/class/tty/", dir.path(), ""});
    std::string reason;
    auto port = OpenThrough(opener, pty.name, reason);
    ASSERT_NE(port, nullptr) << reason;
    if (!c.kernelMarks) {
      termios settings{};
      ASSERT_EQ(tcgetattr(pty.master, &settings), 0);
      ASSERT_NE(settings.c_iflag & PARMRK, 0u);
      settings.c_iflag &= ~PARMRK;
      ASSERT_EQ(tcsetattr(pty.master, TCSANOW, &settings), 0);
    }
    ASSERT_EQ(write(pty.master, c.written.data(), c.written.size()),
              static_cast<ssize_t>(c.written.size()));
    std::vector<std::uint8_t> got;
    for (int k = 0; k < 100 && got.size() < c.read.size(); ++k) {
      port->WaitReadable(100);
      std::uint8_t buffer[16];
      const std::size_t n = port->Read(buffer);
      got.insert(got.end(), buffer, buffer + n);
    }
    EXPECT_EQ(got, c.read);
    EXPECT_EQ(port->TakeLineFaults(), c.faults);
    EXPECT_EQ(port->TakeLineFaults(), 0u);
  }
}

// The other side of the line closes (a USB adapter pulled): the port notices and gives up
// waiting and writing at once.
TEST(PosixSerialPort, AHungUpLineVanishes) {
  auto pty = std::make_unique<Pty>();
  TempDir dir;
  PosixPortOpener opener(PosixPortConfig{"/sys/class/tty/", dir.path(), ""});
  std::string reason;
  auto port = OpenThrough(opener, pty->name, reason);
  ASSERT_NE(port, nullptr) << reason;
  EXPECT_FALSE(port->Vanished());
  pty.reset();
  EXPECT_FALSE(port->WaitReadable(5000));
  const std::uint8_t out[] = {'C', 'R', '\r'};
  port->Write(out);
  EXPECT_TRUE(port->Vanished());
  EXPECT_FALSE(port->WaitReadable(60000));
}

TEST(PosixPortOpener, LockFileOfALiveProcessRefuses) {
  Pty pty;
  TempDir dir;
  PosixPortOpener opener(PosixPortConfig{"/sys/class/tty/", dir.path(), ""});
  const std::string lock = dir.File("LCK.." + pty.name.substr(pty.name.find_last_of('/') + 1));
  std::string reason;
  WriteFileBytes(lock, "      4000000\n");   // no such process: a stale lock
  EXPECT_NE(OpenThrough(opener, pty.name, reason), nullptr) << reason;
  WriteFileBytes(lock, "  " + std::to_string(getppid()) + "\n");
  EXPECT_EQ(OpenThrough(opener, pty.name, reason), nullptr);
  EXPECT_NE(reason.find("in use by another program"), std::string::npos) << reason;
}

TEST(PosixPortOpener, CandidatePortsFromTheKernelListThenTheExtras) {
  TempDir sys;
  // Builds one entry of a made-up kernel list. A null type leaves the type file out, as for the
  // USB, ACM and rfcomm names, which are listed all the same.
  auto device = [&](const std::string& name, const char* type) {
    EnsureFolder(sys.File(name + "/device/"));
    if (type) WriteFileBytes(sys.File(name + "/type"), std::string(type) + "\n");
  };
  device("ttyS0", "0");   // a phantom legacy port
  device("ttyS1", "4");
  device("ttyUSB10", nullptr);
  device("ttyUSB2", nullptr);
  device("ttyACM0", nullptr);
  device("rfcomm1", nullptr);
  device("tty0", nullptr);   // a console, not a serial port
  EnsureFolder(sys.File("ttyUSB3/"));   // nothing behind it
  // The extras are separated by colons, and the empty item between the two colons is dropped.
  PosixPortOpener opener(PosixPortConfig{sys.path(), sys.path(), "/tmp/a::/tmp/b"});
  // Kernel devices come sorted with their numbers compared as numbers, so ttyUSB2 precedes
  // ttyUSB10. The extras follow in the order given.
  EXPECT_EQ(opener.CandidatePorts(),
            (std::vector<std::string>{"/dev/rfcomm1", "/dev/ttyACM0", "/dev/ttyS1", "/dev/ttyUSB2",
                                      "/dev/ttyUSB10", "/tmp/a", "/tmp/b"}));
}

// The limit counts kernel devices only: 40 of the 45 plus the one extra make 41. It applies after
// the natural sort, which puts ttyUSB39 at index 39; plain text order would put ttyUSB44 there.
TEST(PosixPortOpener, AtMostFortyDevices) {
  TempDir sys;
  for (int k = 0; k < 45; ++k) EnsureFolder(sys.File("ttyUSB" + std::to_string(k) + "/device/"));
  PosixPortOpener opener(PosixPortConfig{sys.path(), sys.path(), "extra"});
  const auto ports = opener.CandidatePorts();
  ASSERT_EQ(ports.size(), 41u);
  EXPECT_EQ(ports[39], "/dev/ttyUSB39");
  EXPECT_EQ(ports[40], "extra");
}

// Letters are compared before any later number counts, so ttyACM9 precedes ttyS0, and a name that
// is a prefix of another comes first. Equal names give false in line with the strict ordering that
// std::sort requires.
TEST(NaturalLess, NumbersCompareAsNumbers) {
  EXPECT_TRUE(NaturalLess("ttyS2", "ttyS10"));
  EXPECT_FALSE(NaturalLess("ttyS10", "ttyS2"));
  EXPECT_TRUE(NaturalLess("ttyACM9", "ttyS0"));
  EXPECT_TRUE(NaturalLess("ttyS", "ttyS0"));
  EXPECT_FALSE(NaturalLess("ttyS1", "ttyS1"));
  EXPECT_TRUE(NaturalLess("ttyS01", "ttyS2"));
}

}  // namespace
}  // namespace velunor::test
