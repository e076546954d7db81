// src/launch/FreeSerial.h
//
// Giving a serial number of the ledger back to the pool (velunor-updater-cli --free-serial).
// Only a kept number is freed: one taken for a port that nothing carrying it was written
// with. A used number went to an instrument, so giving it out again would put it on two; it
// is freed only by force, with the operator's reason, and both go into its "freed" line. A
// number that was never given out, or is free already, is refused: freeing it would say
// something of it that is not so. The answer names the number's state, port and time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/Platform.h"

namespace velunor {

struct FreeSerialRequest {
  std::int32_t number = 0;
  bool force = false;
  std::string reason;      // needed with force
  std::string by = "operator";   // the port field of the "freed" line
};

struct FreeSerialResult {
  bool freed = false;
  std::string text;   // what was done, or why nothing was
};

FreeSerialResult FreeSerial(const std::string& ledgerPath, const FreeSerialRequest& request,
                            const std::function<UtcTime()>& utcNow);

}  // namespace velunor
