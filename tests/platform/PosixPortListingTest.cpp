// The port list judged without opening a port: what is offered, why nothing is, and what
// --list-ports says of a USB adapter.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include "OpenThrough.h"
#include "PseudoTerminal.h"
#include "TempDir.h"
#include "platform/posix/PosixPlatform.h"
#include "platform/posix/PosixPortListing.h"
#include "platform/posix/PosixSerialPort.h"

namespace velunor::test {
namespace {

PosixPortConfig ConfigIn(const TempDir& dir) {
  PosixPortConfig config;
  config.sysTtyFolder = dir.File("sys/");
  config.lockFolder = dir.path();
  config.serialLinksFolder = dir.File("serial/");
  return config;
}

TEST(PosixPortListing, OfferedWithoutTouchingTheLine) {
  Pty pty;
  TempDir dir;
  // A line set up by whatever is attached: 4800 baud, canonical, echo (an open for the
  // list would make it 9600 raw).
  termios before {};
  ASSERT_EQ(tcgetattr(pty.master, &before), 0);
  cfsetispeed(&before, B4800);
  cfsetospeed(&before, B4800);
  before.c_lflag |= ICANON | ECHO;
  ASSERT_EQ(tcsetattr(pty.master, TCSANOW, &before), 0);

  PosixPortOpener opener(ConfigIn(dir));
  EXPECT_TRUE(opener.Offerable(pty.name));

  termios after {};
  ASSERT_EQ(tcgetattr(pty.master, &after), 0);
  EXPECT_EQ(cfgetospeed(&after), B4800);
  EXPECT_EQ(after.c_lflag & (ICANON | ECHO), before.c_lflag & (ICANON | ECHO));
}

TEST(PosixPortListing, WhatIsOffered) {
  Pty pty;
  TempDir dir;
  WriteFileBytes(dir.File("file"), "x");
  const std::string lock = dir.File("LCK.." + pty.name.substr(pty.name.find_last_of('/') + 1));
  struct Case {
    const char* what;
    std::string name;
    std::string lockText;   // written to the port's lock file first; empty: none
    PortAccess expected;
  };
  const Case cases[] = {
      {"a free terminal", pty.name, "", PortAccess::Free},
      {"a stale lock file", pty.name, "      4000000\n", PortAccess::Free},
      {"a live process's lock file", pty.name, "  " + std::to_string(getppid()) + "\n", PortAccess::Busy},
      {"a regular file", dir.File("file"), "", PortAccess::NotADevice},
      {"a folder", dir.path(), "", PortAccess::NotADevice},
      {"a device that is no terminal", "/dev/null", "", PortAccess::NotADevice},
      {"a missing name", dir.File("missing"), "", PortAccess::Missing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(lock.c_str());
    if (!c.lockText.empty()) WriteFileBytes(lock, c.lockText);
    EXPECT_EQ(JudgePortAccess(c.name, ConfigIn(dir)), c.expected);
  }
  std::remove(lock.c_str());
}

TEST(PosixPortListing, APortAnotherOpenHoldsIsNotOffered) {
  Pty pty;
  TempDir dir;
  PosixPortOpener opener(ConfigIn(dir));
  std::string reason;
  auto held = OpenThrough(opener, pty.name, reason);   // flock on its own open file
  ASSERT_NE(held, nullptr) << reason;
  EXPECT_FALSE(opener.Offerable(pty.name));
  EXPECT_EQ(opener.NoPortsReason({pty.name}), "Every serial port is in use by another program.");
  held.reset();
  EXPECT_TRUE(opener.Offerable(pty.name));
}

TEST(PosixPortListing, WhyNoPortIsOffered) {
  TempDir dir;
  PosixPortOpener opener(ConfigIn(dir));
  EXPECT_EQ(opener.NoPortsReason({}), "No serial device was found.");
  EXPECT_EQ(opener.NoPortsReason({dir.File("gone")}), "No serial device was found.");
  if (geteuid() == 0) GTEST_SKIP() << "root may open every device";
  // A terminal this user may not open: the pseudo-terminal's mode taken away.
  Pty pty;
  ASSERT_EQ(chmod(pty.name.c_str(), 0), 0);
  EXPECT_EQ(JudgePortAccess(pty.name, ConfigIn(dir)), PortAccess::NoPermission);
  const std::string why = opener.NoPortsReason({pty.name});
  EXPECT_EQ(why.rfind("This user may not open " + pty.name + ": " + pty.name + " is ", 0), 0u) << why;
  EXPECT_NE(why.find(", mode 0000; "), std::string::npos) << why;
  EXPECT_EQ(why.find("add yourself to the group"), std::string::npos) << why;
  std::string reason;
  EXPECT_EQ(OpenThrough(opener, pty.name, reason), nullptr);
  EXPECT_NE(reason.find("chmod u+rw " + pty.name), std::string::npos) << reason;
  chmod(pty.name.c_str(), 0620);
}

TEST(PosixPortListing, StableNamesAndUsbIds) {
  TempDir dir;
  // The kernel's view of an FTDI adapter: the tty's device is a port below the USB
  // interface, whose parent holds the ids.
  const std::string usb = dir.File("sys/devices/usb1/1-1/");
  EnsureFolder(usb + "1-1:1.0/ttyUSB7/");
  for (const auto& [file, text] : {std::pair{"idVendor", "0403"}, {"idProduct", "6001"},
                                   {"serial", "A10K4XYZ"}, {"manufacturer", "FTDI"},
                                   {"product", "FT232R USB UART"}}) {
    WriteFileBytes(usb + file, std::string(text) + "\n");
  }
  EnsureFolder(dir.File("sys/ttyUSB7/"));
  ASSERT_EQ(symlink((usb + "1-1:1.0/ttyUSB7").c_str(), dir.File("sys/ttyUSB7/device").c_str()), 0);
  // The device node and udev's links to it.
  WriteFileBytes(dir.File("ttyUSB7"), "");
  EnsureFolder(dir.File("serial/by-id/"));
  EnsureFolder(dir.File("serial/by-path/"));
  const std::string byId = dir.File("serial/by-id/usb-FTDI_FT232R_USB_UART_A10K4XYZ-if00-port0");
  const std::string byPath = dir.File("serial/by-path/pci-0000:00:14.0-usb-0:1:1.0-port0");
  ASSERT_EQ(symlink("../../ttyUSB7", byId.c_str()), 0);
  ASSERT_EQ(symlink("../../ttyUSB7", byPath.c_str()), 0);
  ASSERT_EQ(symlink("../../file", dir.File("serial/by-id/usb-other").c_str()), 0);

  PosixPortOpener opener(ConfigIn(dir));
  EXPECT_EQ(opener.Describe(dir.File("ttyUSB7")),
            "by-id " + byId + ", by-path " + byPath +
                ", USB 0403:6001 serial A10K4XYZ (FTDI FT232R USB UART)");
  // A pseudo-terminal has none of these.
  Pty pty;
  EXPECT_EQ(opener.Describe(pty.name), "");
}

}  // namespace
}  // namespace velunor::test
