#include "launch/FreeSerial.h"

#include "launch/SerialLedger.h"
#include "launch/SerialStates.h"
#include "platform/LockedFile.h"

namespace velunor {

FreeSerialResult FreeSerial(const std::string& ledgerPath, const FreeSerialRequest& request,
                            const std::function<UtcTime()>& utcNow) {
  FreeSerialResult result;
  // Under the ledger's lock from the reading to the line: a unit cannot use the number in
  // between.
  Opened<LockedFile> file = LockedFile::Open(ledgerPath);
  std::string text;
  if (const Result read = file ? file->ReadAll(text) : file.result(); !read) {
    result.text = "the serial ledger " + ledgerPath + " cannot be used: " + read.reason();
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
  if (const Result appended = file->Append(LedgerLineText(text, line)); !appended) {
    result.text = "the serial ledger " + ledgerPath + " cannot be written: " + appended.reason();
    return result;
  }
  result.freed = true;
  result.text = number + " freed in " + ledgerPath + " (it was " +
                StateText(standing).substr(3) +
                (standing.state == SerialState::Used ? "; freed by force: " + request.reason : "") + ")";
  return result;
}

}  // namespace velunor
