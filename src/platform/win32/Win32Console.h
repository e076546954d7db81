// src/platform/win32/Win32Console.h
//
// A terminal program's words and streams on Windows in UTF-8, the encoding its front end
// speaks on every platform. The command line is read wide (GetCommandLineW), never through
// the ANSI code page. On a console, input is read wide (ReadConsoleW) and output written
// wide (WriteConsoleW), so the console shows every character in its own code page. Output
// to a file or pipe stays UTF-8, as JSON and the Linux program's output are. Input from a
// file or pipe is taken line by line: a line that is valid UTF-8 as such, any other in the
// console's input code page (the OEM code page without a console), as "echo" in a batch
// file sends it.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace velunor {

// The program's arguments after its own name, as UTF-8.
std::vector<std::string> CommandLineArguments();

// While it lives, std::cin, std::cout and std::cerr read and write the standard handles
// as described above; their own buffers are put back when it ends.
class Utf8Console {
 public:
  Utf8Console();
  ~Utf8Console();
  Utf8Console(const Utf8Console&) = delete;
  Utf8Console& operator=(const Utf8Console&) = delete;

 private:
  struct Buffers;
  std::unique_ptr<Buffers> buffers_;
};

// The line converted as input from a file or pipe is: UTF-8 when valid, else read in
// `codePage`.
std::string RedirectedLineAsUtf8(const std::string& line, unsigned codePage);

}  // namespace velunor
