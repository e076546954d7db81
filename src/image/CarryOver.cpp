/*
 * Writes settings read earlier into the program image held in the session, and records each
 * outcome in the change report. CarryOverSettings handles the DM words and the T48 preset,
 * PatchRelayWords the two relay words. A value of -1 marks a failed reading: the image keeps its
 * own word and the report says so. One missing or unread setting does not stop the others.
 */
#include "image/CarryOver.h"

#include <span>
#include <string>

#include "core/Session.h"
#include "image/CodFile.h"
#include "image/Patterns.h"
#include "log/EventLog.h"
#include "log/Format.h"
#include "log/LogKeys.h"

namespace velunor {

namespace {

constexpr const char* kDmNotFoundFormat = "DM%d - position not found!\r\n";
constexpr const char* kDmReadErrorFormat = "DM%d - error reading of old value!\r\n";
constexpr const char* kDmWrittenFormat = "DM%d = %d at position 0x%04X\r\n";
constexpr const char* kT48Format = "%s = %5d at position 0x%04X\r\n";
constexpr const char* kT48ReadErrorFormat = "%s - error reading of old value!\r\n";

constexpr const char* kRelayEntryFormat = "0x%04X (COD file: 0x%04X)";
constexpr const char* kRelayCommentFormat = "@ 0x%04X";
constexpr const char* kRelayWrittenFormat = "%s = 0x%04X at position 0x%04X\r\n";
constexpr const char* kRelayNotFoundFormat = "%s position not found!\r\n";
constexpr const char* kRelayReadErrorFormat = "%s - error reading of old value!\r\n";

// A relay word by its name ("3000-3015"); its report entry is "@" and the name, its
// missing place "@<name> position".
struct RelayWord {
  const char* name;
  std::span<const std::uint8_t> pattern;
};

// The word lies one past the index found, and the reported position is three below the word's
// image index: a match at 103 puts the word at 104 and reports 101, 0x0065.
void PatchRelayWord(Session& session, const RelayWord& word, std::int32_t value) {
  SessionState& state = session.state;
  const int i = FindInImage(state, word.pattern);
  if (i < 0) {
    AppendChange(state, Format(kRelayNotFoundFormat, word.name));
    LogEvent(session, EV_INFO, "@" + std::string(word.name) + " position", "not found!");
    return;
  }
  // Tested before the mask below, which would turn -1 into the ordinary word 0xFFFF.
  if (value == -1) {
    AppendChange(state, Format(kRelayReadErrorFormat, word.name));
    return;
  }
  const int newWord = value & 0xFFFF;
  // The old word must be fetched before PutImageWord replaces it, as the log shows both.
  const int old = ImageWord(state, i + 1);
  LogEvent(session, EV_INFO, "@" + std::string(word.name),
           Format(kRelayEntryFormat, newWord, old));
  LogEvent(session, EV_INFO, key::kReportComment, Format(kRelayCommentFormat, i - 2));
  PutImageWord(state, i + 1, newWord);
  AppendChange(state, Format(kRelayWrittenFormat, word.name, newWord, i - 2));
}

}  // namespace

void CarryOverSettings(Session& session) {
  SessionState& state = session.state;
  for (const DmValue& carried : state.readings.carriedDms) {
    const int dm = carried.dm;
    const int i = LocateDmWord(session, dm);
    if (i < 0) {
      AppendChange(state, Format(kDmNotFoundFormat, dm));
      continue;
    }
    // Logged even when the reading failed, so the log still shows the word that stays in the
    // image.
    LogEvent(session, EV_INFO, "DM old value is", kNoText, ImageWord(state, i + 1));
    if (carried.value == -1) {
      AppendChange(state, Format(kDmReadErrorFormat, dm));
      continue;
    }
    PutImageWord(state, i + 1, carried.value);
    // Read back from the image, so the log shows what was stored rather than what was asked for.
    LogEvent(session, EV_INFO, "DM new value is", kNoText, ImageWord(state, i + 1));
    AppendChange(state, Format(kDmWrittenFormat, dm, carried.value, i - 2));
  }

  // The preset's word must lie inside the program bytes (image indices 4 .. N+2).
  const bool t48InProgram = kT48ImageIndex + 1 <= state.image.codByteCount + 2;
  // A program too short for T48 is left alone without a report line. If the index were 100,
  // codByteCount would have to be at least 99.
  if (!t48InProgram) return;
  if (state.readings.t48Preset == -1) {
    AppendChange(state, Format(kT48ReadErrorFormat, "T48"));
    return;
  }
  PutImageWord(state, kT48ImageIndex, state.readings.t48Preset);
  AppendChange(state, Format(kT48Format, "T48", state.readings.t48Preset, kT48CodOffset));
}

// Each word is searched by its own pattern, so either can be patched when the other is missing.
void PatchRelayWords(Session& session, std::int32_t word3000, std::int32_t word3100) {
  PatchRelayWord(session, {"3000-3015", kRelay3000Pattern}, word3000);
  PatchRelayWord(session, {"3100-3115", kRelay3100Pattern}, word3100);
}

}  // namespace velunor
