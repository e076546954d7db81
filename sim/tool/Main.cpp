// velunor-plc-sim: the simulated instrument PLC on a pseudo-terminal, a serial device or a
// TCP port (a device server of its own); what it does is in sim/tool/Simulator.h.
//
//   velunor-plc-sim (--pty LINK | --device PATH | --tcp PORT [--rfc2217])
//                   [--state FILE] [--dump FILE]
//                   [--no-pacing] [--line MODE] [--fault NAME[=ARG]]... [--trace FILE]
//                   [--replay CAPTURE] [--latency MS] [--noise RATE[:SEED]]
//                   [--parity-marks] [--lang en|de] [-q|--quiet] [-v|--verbose] [--version] [-h|--help]
//
// Exit status: 0 after a signal, 1 when the line fails, 2 for wrong usage or a bad state.
#include <utility>

#include "sim/tool/SimOptions.h"
#include "sim/tool/Simulator.h"

int main(int argc, char** argv) {
  velunor::SimOptions options;
  const int parsed = velunor::ParseSimOptions(argc, argv, options);
  if (parsed == -1) return 0;
  if (parsed != 0) return parsed;
  return velunor::RunSimulator(std::move(options));
}
