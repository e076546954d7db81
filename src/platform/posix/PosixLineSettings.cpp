/*
 * Configures a terminal in two steps, so a device that refuses parity keeps the raw mode and speed
 * already set.
 */
#include "platform/posix/PosixLineSettings.h"

#include <termios.h>

namespace velunor {

bool ApplyLineSettings(int fd, bool markDamagedBytes) {
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) return false;
  cfmakeraw(&settings);
  settings.c_cflag |= CLOCAL | CREAD;
  settings.c_cflag &= ~CRTSCTS;
  settings.c_iflag &= ~(IXON | IXOFF | IXANY);
  // With both at 0 a read returns at once, even when no byte has arrived.
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
  cfsetispeed(&settings, B9600);
  cfsetospeed(&settings, B9600);
  tcsetattr(fd, TCSANOW, &settings);
  // Even parity, 8 data bits, 1 stop bit: refused by a pseudo-terminal, which is fine.
  settings.c_cflag &= ~(CSIZE | PARODD | CSTOPB);
  settings.c_cflag |= CS8 | PARENB;
  if (markDamagedBytes) {
    settings.c_iflag &= ~(IGNPAR | ISTRIP | IGNBRK | BRKINT);
    settings.c_iflag |= INPCK | PARMRK;
  }
  tcsetattr(fd, TCSANOW, &settings);
  if (!markDamagedBytes) return false;
  // tcsetattr reports success when any of the changes was made, so only reading the settings back
  // shows whether the marking was taken.
  termios now{};
  return tcgetattr(fd, &now) == 0 && (now.c_iflag & PARMRK) != 0 && (now.c_iflag & ISTRIP) == 0;
}

}  // namespace velunor
