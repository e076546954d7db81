/*
 * Collects the editable words of the loaded program in a table and later writes the edited table
 * back. BuildParamTable stores the place of each word with its value, and ApplyParamTable uses
 * those places without searching again, so the same program must stay loaded between the two
 * calls. ReadTypedWord does not touch the table; it turns typed text into a number within given
 * limits.
 */
#include "image/ParamEditor.h"

#include <climits>
#include <string>

#include "core/Session.h"
#include "image/CodFile.h"
#include "image/Patterns.h"
#include "log/EventLog.h"
#include "log/Format.h"
#include "log/LogKeys.h"

namespace velunor {

namespace {

struct ParamRow {
  int dm;
  const char* name;
};

// The order matters: a table is built from the front of this list, so the two rows used only for
// model value 4 must stay last.
constexpr ParamRow kParamRows[] = {
    {20, "DM20: Z offset"},
    {22, "DM22: Transfer Z position"},
    {23, "DM23: Z pitch"},
    {25, "DM25: Number of levels"},
    {27, "DM27: BCR offset"},
    {49, "DM49: Maximum temperature"},
    {80, "DM80: Turn 1 position"},
    {81, "DM81: Turn 2 position"},
    {82, "DM82: Turn out position"},
    {47, "DM47: Upper carrousel offset"},
    {48, "DM48: Levels in lower carrousel"},
};
constexpr int kBaseParamCount = 9;
constexpr int kBaseParamCountModel4 = 11;
constexpr int kModelWithLowerCarrousel = 4;
constexpr const char* kT48RowName = "TM48: Maximum showel speed";
// One less than the word's own index, so the T48 row follows the same rule as a pattern match: the
// word is at matchIndex + 1 (100) and the reported offset is matchIndex - 2 (97).
constexpr int kT48MatchIndex = kT48ImageIndex - 1;

constexpr const char* kNotFoundLineFormat = "%s - Not found in COD file\r\n";
constexpr const char* kParamLineFormat = "%s = %5d, (%d @ 0x%04X)\r\n";

}  // namespace

TypedWord ReadTypedWord(std::string_view text, int lowest, int highest, int& value) {
  auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  std::size_t first = 0;
  std::size_t end = text.size();
  while (first < end && blank(text[first])) ++first;
  while (end > first && blank(text[end - 1])) --end;
  std::size_t k = first;
  const bool negative = k < end && text[k] == '-';
  if (k < end && (text[k] == '+' || text[k] == '-')) ++k;
  // Empty text, blanks alone and a sign without digits all end here.
  if (k == end) return TypedWord::NotANumber;
  long long magnitude = 0;
  for (; k < end; ++k) {
    if (text[k] < '0' || text[k] > '9') return TypedWord::NotANumber;
    // Once the magnitude is past INT_MAX, further digits are checked but no longer added, so a
    // very long number cannot overflow and still lies outside the word and serial ranges of the
    // header.
    if (magnitude <= INT_MAX) magnitude = magnitude * 10 + (text[k] - '0');
  }
  const long long number = negative ? -magnitude : magnitude;
  if (number < lowest || number > highest) return TypedWord::OutOfRange;
  value = static_cast<int>(number);
  return TypedWord::Number;
}

void BuildParamTable(Session& session) {
  SessionState& state = session.state;
  const int base = state.wizard.ConfigPages[0].value == kModelWithLowerCarrousel ? kBaseParamCountModel4
                                                                          : kBaseParamCount;
  // Rows that are not found stay in the table with matchIndex -1 and value -1, so the row
  // positions are the same for every program of a model.
  for (int k = 0; k < base; ++k) {
    const ParamRow& row = kParamRows[k];
    const int i = LocateDmWord(session, row.dm);
    ParamEntry& entry = state.image.ParamTable[k];
    entry = ParamEntry{};
    entry.name = row.name;
    entry.matchIndex = i;
    if (i >= 0) {
      entry.value = ImageWord(state, i + 1);
    } else {
      entry.value = -1;
      LogEvent(session, EV_INFO, key::kReportTag, "<b>");
      LogEvent(session, EV_INFO, "@Not found in COD file", entry.name);
      LogEvent(session, EV_INFO, key::kReportTag, "</b>");
      AppendChange(state, Format(kNotFoundLineFormat, entry.name.c_str()));
    }
  }

  // The T48 row; a program too short to hold the preset's place shows it as not found.
  ParamEntry& t48 = state.image.ParamTable[base];
  t48 = ParamEntry{};
  t48.name = kT48RowName;
  // The word ends at index 101 and the last program byte is at N + 2, so the file needs at least
  // 99 bytes. With fewer, the row keeps the values of an empty ParamEntry.
  if (kT48ImageIndex + 1 <= state.image.codByteCount + 2) {
    t48.matchIndex = kT48MatchIndex;
    t48.value = ImageWord(state, kT48ImageIndex);
  }
  // The T48 row is counted even when it has no place, which gives 10 rows, or 12 for model value
  // 4.
  state.image.paramCount = base + 1;
}

void ApplyParamTable(Session& session) {
  SessionState& state = session.state;
  LogEvent(session, EV_INFO, key::kReportTable, "");
  for (int r = 0; r < state.image.paramCount; ++r) {
    ParamEntry& entry = state.image.ParamTable[r];
    // Rows without a place are skipped. A pattern match starts at index 4 or later and the T48 row
    // uses 99, so no found row is lost by this test.
    if (entry.matchIndex <= 0) continue;
    // The program's own word must be read before the next line overwrites it, as it is the old
    // value shown in the report and the ChangeList. A second call would therefore show the values
    // of the first as the old ones.
    entry.defaultValue = ImageWord(state, entry.matchIndex + 1);
    PutImageWord(state, entry.matchIndex + 1, entry.value);
    const bool changed = entry.defaultValue != entry.value;
    LogEvent(session, EV_INFO, key::kReportRow, "");
    LogEvent(session, EV_INFO, key::kReportCell, entry.name);
    if (changed) LogEvent(session, EV_INFO, key::kReportTag, "<b>");
    LogEvent(session, EV_INFO, key::kReportCell, std::to_string(entry.value));
    if (changed) LogEvent(session, EV_INFO, key::kTag, "</b>");
    LogEvent(session, EV_INFO, key::kReportCell, std::to_string(entry.defaultValue));
    LogEvent(session, EV_INFO, key::kReportComment, Format("0x%04x", entry.matchIndex - 2));
    AppendChange(state, Format(kParamLineFormat, entry.name.c_str(), entry.value,
                               entry.defaultValue, entry.matchIndex - 2));
    LogEvent(session, EV_INFO, key::kReportEndRow, "");
  }
  LogEvent(session, EV_INFO, key::kReportEndTable, "");
}

}  // namespace velunor
