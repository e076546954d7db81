// tests/support/PseudoTerminal.h
//
// A pseudo-terminal pair for the POSIX port tests; `name` is the terminal side a port
// opens, `master` the side a test writes and reads as the far end of the line.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace velunor::test {

struct Pty {
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master);
    unlockpt(master);
    name = ptsname(master);
  }
  ~Pty() { close(master); }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;
  int master = -1;
  std::string name;
};

}  // namespace velunor::test
