#include "image/ReplacedSettings.h"

#include <cstdint>
#include <span>
#include <vector>

#include "core/PlcFamily.h"
#include "core/Session.h"
#include "image/CodFile.h"
#include "image/Patterns.h"
#include "log/EventLog.h"
#include "log/Format.h"
#include "log/LogKeys.h"

namespace velunor {

namespace {

constexpr const char* kNotRead = "not read";

std::string ValueText(const ReplacedValue& value, std::int32_t word) {
  // Only the instrument's side can be -1, the mark of a failed reading; a word from the image is
  // between 0 and 65535.
  if (word == -1) return kNotRead;
  return value.relayWord ? Format("0x%04X", word & 0xFFFF) : std::to_string(word);
}

// "3105: 1 -> 0, 3107: 0 -> 1" for the flags of a relay word that differ.
std::string ChangedRelays(const ReplacedValue& value, int firstRelay) {
  // Bit 0 belongs to the first relay of the word. With firstRelay 3100, 0x0020 in the instrument
  // and 0x0080 in the file, bits 5 and 7 differ, which gives the two entries above.
  std::string text;
  for (int bit = 0; bit < 16; ++bit) {
    const int was = (value.instrument >> bit) & 1;
    const int will = (value.file >> bit) & 1;
    if (was == will) continue;
    if (!text.empty()) text += ", ";
    text += Format("%d: %d -> %d", firstRelay + bit, was, will);
  }
  return text;
}

// The pattern is only a view, so the array behind it must outlive the entry; the constant relay
// patterns do.
struct RelayWordPlace {
  const char* name;
  int firstRelay;
  std::span<const std::uint8_t> pattern;
  std::int32_t instrument;
};

}  // namespace

std::string ReplacedLine(const ReplacedValue& value) {
  std::string line = value.name + ": " + ValueText(value, value.instrument) + " -> " +
                     ValueText(value, value.file);
  if (value.relayWord && value.instrument != -1) {
    // The first relay is taken from the name: "3100-3115" gives 3100. A relay word's name must
    // therefore begin with that number, since stoi throws on text that does not.
    const int firstRelay = std::stoi(value.name.substr(0, value.name.find('-')));
    line += " (" + ChangedRelays(value, firstRelay) + ")";
  }
  return line;
}

void ListReplacedSettings(Session& session) {
  SessionState& state = session.state;
  std::vector<ReplacedValue> replaced;
  auto note = [&](std::string name, std::int32_t instrument, std::int32_t file, bool relayWord) {
    if (instrument != -1 && (instrument & 0xFFFF) == file) return;
    replaced.push_back({std::move(name), instrument, file, relayWord});
  };

  for (const DmValue& read : state.readings.carriedDms) {
    const int i = FindDmWord(session, read.dm);
    if (i >= 0) note("DM" + std::to_string(read.dm), read.value, ImageWord(state, i + 1), false);
  }
  // The preset's word must lie inside the program bytes (image indices 4 .. N+2).
  if (kT48ImageIndex + 1 <= state.image.codByteCount + 2) {
    note("T48", state.readings.t48Preset, ImageWord(state, kT48ImageIndex), false);
  }
  const RelayWordPlace relayWords[] = {
      {"3000-3015", kHostPlc.firstRelay3000, kRelay3000Pattern, state.readings.plcWord3000},
      {"3100-3115", kHostPlc.firstRelay3100, kRelay3100Pattern, state.readings.plcWord3100},
  };
  for (const RelayWordPlace& word : relayWords) {
    const int i = FindInImage(state, word.pattern);
    if (i >= 0) note(word.name, word.instrument, ImageWord(state, i + 1), true);
  }

  state.image.replaced = replaced;
  if (replaced.empty()) return;
  AppendChange(state, std::string(kReplacedHeading) + "\r\n");
  LogEvent(session, EV_INFO, key::kReportHeader3, kReplacedHeading);
  for (const ReplacedValue& value : replaced) {
    AppendChange(state, ReplacedLine(value) + "\r\n");
    LogEvent(session, EV_INFO, "@" + value.name,
             ValueText(value, value.instrument) + " -> " + ValueText(value, value.file));
  }
}

}  // namespace velunor
