#include "launch/UnitSerial.h"

namespace velunor {

std::optional<std::int32_t> UnitSerial::Allot(std::int32_t instrumentSerial, std::string& why) {
  if (!number_) number_ = ledger_.Take(port_, instrumentSerial, why);
  return number_;
}

bool UnitSerial::BeforeProgramSent(std::string& why) {
  // A write sent again carries the same number: its line is there already.
  if (!number_ || sent_) return true;
  if (!ledger_.Record(*number_, LedgerEvent::Used, port_, why)) return false;
  sent_ = true;
  return true;
}

void UnitSerial::Finish(bool succeeded, std::string& problem) {
  if (!number_) return;
  ledger_.Record(*number_, succeeded ? LedgerEvent::Ok : LedgerEvent::Failed, port_, problem);
}

}  // namespace velunor
