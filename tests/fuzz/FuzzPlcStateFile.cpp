// Fuzz target: the simulated PLC's state file. The input is the file's text. Properties:
// loading ends without fault and a refused line is named ("FILE:N: ..."); a state that
// loads, dumped and loaded again, is the same PLC (memory, relays, T48, running, program).

#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "TempDir.h"
#include "platform/NativePlatform.h"
#include "sim/PlcStateFile.h"

using namespace velunor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const test::TempDir folder;   // one for the whole run, removed at its end
  const std::string path = folder.File("state");
  test::WriteFileBytes(path, std::string(reinterpret_cast<const char*>(data), size));

  PlcPeer peer;
  std::string error;
  if (!LoadPlcState(path, peer, error)) {
    FUZZ_CHECK(error.rfind(path + ":", 0) == 0);
    return 0;
  }
  NativeFileStore files;
  FUZZ_CHECK(WritePlcDump(files, folder.File("dump"), peer, error));
  PlcPeer again;
  FUZZ_CHECK(LoadPlcState(folder.File("dump"), again, error));
  FUZZ_CHECK(again.dm == peer.dm);
  FUZZ_CHECK(again.relays == peer.relays);
  FUZZ_CHECK(again.t48Preset == peer.t48Preset);
  FUZZ_CHECK(again.running == peer.running);
  FUZZ_CHECK(again.program == peer.program);
  return 0;
}
