// Fuzz target: the serial ledger's reader and the states it gives each number. The input is
// the ledger file's bytes. Properties: reading ends without fault; every line read, written
// again as the ledger writes lines, reads back as the same line (a carriage return inside a
// field written as a space, as the writer writes it); and, line by line, a number
// once used stays used until a "freed" line: no later line makes it kept or never given, so
// no number that went to an instrument is handed out again.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "launch/SerialLedger.h"
#include "launch/SerialStates.h"

using namespace velunor;

namespace {

std::string AsWritten(std::string field) {
  for (char& c : field) {
    if (c == '\r') c = ' ';
  }
  return field;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<LedgerLine> lines = ParseLedger(text);

  std::string written;
  for (const LedgerLine& line : lines) written += LedgerLineText(written, line);
  const std::vector<LedgerLine> again = ParseLedger(written);
  FUZZ_CHECK(again.size() == lines.size());
  for (std::size_t k = 0; k < lines.size() && k < again.size(); ++k) {
    FUZZ_CHECK(again[k].number == lines[k].number && again[k].event == lines[k].event);
    FUZZ_CHECK(again[k].port == AsWritten(lines[k].port) && again[k].note == AsWritten(lines[k].note));
    FUZZ_CHECK(again[k].utcTime == AsWritten(lines[k].utcTime) && !again[k].early);
  }

  std::vector<LedgerLine> prefix;
  std::map<std::int32_t, SerialStanding> before;
  for (const LedgerLine& line : lines) {
    FUZZ_CHECK(line.number >= kLowestAllottedSerial && line.number <= kHighestAllottedSerial);
    prefix.push_back(line);
    const auto after = SerialStandings(prefix);
    const SerialState was = StandingOf(before, line.number).state;
    const SerialState now = StandingOf(after, line.number).state;
    FUZZ_CHECK(now != SerialState::NeverGiven);
    if (was == SerialState::Used && line.event != LedgerEvent::Freed) FUZZ_CHECK(now == SerialState::Used);
    if (line.event == LedgerEvent::Used || line.event == LedgerEvent::Ok) FUZZ_CHECK(now == SerialState::Used);
    before = after;
  }
  return 0;
}
