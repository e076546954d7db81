#include "launch/SerialStates.h"

namespace velunor {

namespace {

// A number once used stays used until it is freed; nothing else takes that back.
SerialState After(SerialState now, const LedgerLine& line) {
  switch (line.event) {
    case LedgerEvent::Freed: return SerialState::Free;
    case LedgerEvent::Used:
    case LedgerEvent::Ok: return SerialState::Used;
    case LedgerEvent::Taken:
    case LedgerEvent::Failed:
      if (line.early || now == SerialState::Used) return SerialState::Used;
      return SerialState::Kept;
  }
  return now;
}

}  // namespace

const char* SerialStateWord(SerialState state) {
  switch (state) {
    case SerialState::NeverGiven: return "never given out";
    case SerialState::Kept: return "kept";
    case SerialState::Used: return "used";
    case SerialState::Free: return "free";
  }
  return "";
}

std::map<std::int32_t, SerialStanding> SerialStandings(const std::vector<LedgerLine>& lines) {
  std::map<std::int32_t, SerialStanding> standings;
  for (const LedgerLine& line : lines) {
    SerialStanding& standing = standings[line.number];
    const SerialState before = standing.state;
    standing.number = line.number;
    standing.state = After(before, line);
    // A line that leaves the number as it was (a failed unit, the ok after "used") keeps the
    // port and time that made it so: where and when it was kept, or went out.
    if (before == standing.state) continue;
    standing.port = line.port;
    standing.utcTime = line.utcTime;
    standing.note = line.note;
  }
  return standings;
}

SerialStanding StandingOf(const std::map<std::int32_t, SerialStanding>& standings, std::int32_t number) {
  const auto found = standings.find(number);
  if (found != standings.end()) return found->second;
  SerialStanding none;
  none.number = number;
  return none;
}

std::string StateText(const SerialStanding& s) {
  const std::string when = s.utcTime.empty() ? "" : " (" + s.utcTime + ")";
  const std::string note = s.note.empty() ? "" : "; " + s.note;
  switch (s.state) {
    case SerialState::NeverGiven: return "was never given out";
    case SerialState::Kept: return "is kept for " + s.port + when + ": nothing carrying it was written" + note;
    case SerialState::Used:
      return "is used: a program carrying it went to the instrument on " + s.port + when + note;
    case SerialState::Free: return "is free: freed by " + s.port + when + note;
  }
  return {};
}

std::string StandingText(const SerialStanding& s) { return std::to_string(s.number) + " " + StateText(s); }

std::vector<SerialStanding> KeptNumbers(const std::map<std::int32_t, SerialStanding>& standings) {
  std::vector<SerialStanding> kept;
  for (const auto& [number, standing] : standings) {
    if (standing.state == SerialState::Kept) kept.push_back(standing);
  }
  return kept;
}

std::string HeldNumbersText(const std::vector<SerialStanding>& kept) {
  if (kept.empty()) return {};
  std::string text = kept.size() == 1 ? "held for a port: " : "held for their ports: ";
  for (std::size_t k = 0; k < kept.size(); ++k) {
    text += (k == 0 ? "" : "; ") + std::to_string(kept[k].number) + " for " + kept[k].port +
            (kept[k].utcTime.empty() ? "" : " since " + kept[k].utcTime);
  }
  return text + " (velunor-updater-cli --free-serial " + std::to_string(kept.front().number) +
         " frees one; the unit on its port takes it again otherwise)";
}

}  // namespace velunor
