#include "launch/FreeSerial.h"

#include "launch/SerialLedger.h"
#include "launch/SerialStates.h"
#include "platform/LockedFile.h"

namespace velunor {

FreeSerialResult FreeSerial(const std::string& ledgerPath, const FreeSerialRequest& request,
                            const std::function<UtcTime()>& utcNow) {
  FreeSerialResult result;
  std::string problem;
  // Under the ledger's lock from the reading to the line: a unit cannot use the number in
  // between.
  const auto file = LockedFile::Open(ledgerPath, problem);
  std::string text;
  if (!file || !file->ReadAll(text, problem)) {
    result.text = "the serial ledger " + ledgerPath + " cannot be used: " + problem;
    return result;
  }
  const SerialStanding standing = StandingOf(SerialStandings(ParseLedger(text)), request.number);
  const std::string number = "Serial number " + std::to_string(request.number);
  switch (standing.state) {
    case SerialState::NeverGiven:
      result.text = number + " not freed: it was never given out (" + ledgerPath + " does not name it)";
      return result;
    case SerialState::Free:
      result.text = number + " not freed: it " + StateText(standing);
      return result;
    case SerialState::Used:
      if (!request.force) {
        result.text = number + " not freed: it " + StateText(standing) +
                      ". Given out again it would be on two instruments; only --force with "
                      "--reason TEXT frees it";
        return result;
      }
      if (request.reason.empty()) {
        result.text = number + " not freed: --force needs --reason TEXT";
        return result;
      }
      break;
    case SerialState::Kept:
      break;
  }
  const std::string note =
      standing.state == SerialState::Used ? "forced: " + request.reason : request.reason;
  const LedgerLine line{request.number, LedgerEvent::Freed,
                        LedgerTimeText(utcNow ? utcNow() : UtcTime{}), request.by, note};
  if (!file->Append(LedgerLineText(text, line), problem)) {
    result.text = "the serial ledger " + ledgerPath + " cannot be written: " + problem;
    return result;
  }
  result.freed = true;
  result.text = number + " freed in " + ledgerPath + " (it was " +
                StateText(standing).substr(3) +
                (standing.state == SerialState::Used ? "; freed by force: " + request.reason : "") + ")";
  return result;
}

}  // namespace velunor
