// src/launch/UnitSerial.h
//
// One station unit's serial number from the ledger, through its run: taken when its serial
// number dialog opens (the instrument on the port identified by then), noted as used just
// before the first byte of the program carrying it goes out, and closed as ok or failed when
// the unit ends. A unit whose program never went out leaves its number kept for its port;
// one whose program went out, whatever happened after, leaves it used (launch/SerialStates.h).
// Each step's line is on the disk before the step it allows; a line that cannot be written
// stops that step.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "launch/SerialLedger.h"

namespace velunor {

class UnitSerial {
 public:
  UnitSerial(SerialLedger& ledger, std::string port) : ledger_(ledger), port_(std::move(port)) {}

  // The unit's number (the one taken before, when the dialog opens again); nothing with why.
  std::optional<std::int32_t> Allot(std::int32_t instrumentSerial, std::string& why);
  // The "used" line, before the program goes out; false with why when it cannot be written.
  bool BeforeProgramSent(std::string& why);
  // The unit's last line: ok, or failed (the number stays as it is: kept or used).
  void Finish(bool succeeded, std::string& problem);

  const std::optional<std::int32_t>& number() const { return number_; }
  bool sent() const { return sent_; }

 private:
  SerialLedger& ledger_;
  std::string port_;
  std::optional<std::int32_t> number_;
  bool sent_ = false;
};

}  // namespace velunor
