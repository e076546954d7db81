// sim/tool/SimOptions.h
//
// The command line of velunor-plc-sim: which line it serves (a pseudo-terminal, a device or
// a TCP port), the state it starts from and dumps, how its bytes are paced and spoiled, and
// what it traces. ParseSimOptions reads it all or says what is wrong with it on standard
// error, the usage text after it; --help and --version print their text and end the program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/Language.h"
#include "sim/LineModel.h"
#include "sim/PlcPeer.h"

namespace velunor {

struct SimOptions {
  std::string ptyLink;
  std::string device;
  int tcpPort = -1;   // none
  bool rfc2217 = false;
  std::string stateFile;
  std::string dumpFile;
  std::string traceFile;
  std::string replayFile;
  bool pacing = true;
  bool quiet = false;
  bool verbose = false;
  LineModel line = LineModel::Fifo;
  PlcFaults faults;
  std::uint32_t latencyMs = 0;
  LineNoise noise;
  std::optional<Language> language;   // --lang: the language of --help
};

// 0 when parsed, else the exit status (2 for wrong usage, -1 for --help and --version).
int ParseSimOptions(int argc, char** argv, SimOptions& options);

}  // namespace velunor
