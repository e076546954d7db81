#include "platform/posix/PosixLineSettings.h"

#include <termios.h>

namespace velunor {

void ApplyLineSettings(int fd) {
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) return;
  cfmakeraw(&settings);
  settings.c_cflag |= CLOCAL | CREAD;
  settings.c_cflag &= ~CRTSCTS;
  settings.c_iflag &= ~(IXON | IXOFF | IXANY);
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
  cfsetispeed(&settings, B9600);
  cfsetospeed(&settings, B9600);
  tcsetattr(fd, TCSANOW, &settings);
  // Even parity, 8 data bits, 1 stop bit: refused by a pseudo-terminal, which is fine.
  settings.c_cflag &= ~(CSIZE | PARODD | CSTOPB);
  settings.c_cflag |= CS8 | PARENB;
  tcsetattr(fd, TCSANOW, &settings);
}

}  // namespace velunor
