/*
 * Builds the starting contents of a run's state and holds the small routines that reset or add to
 * it. The constructor sizes the buffers and fills the page and DM tables; the notes then gather
 * causes and file problems as the run goes on, and the destructor closes the log if it is still
 * open.
 */
#include "core/SessionState.h"

namespace velunor {

ConfigPageTable InitialConfigPages() {
  auto page = [](const char* title, std::int32_t kind,
                 std::initializer_list<ConfigItem> options) {
    // Slots past the given options keep their empty text and -1. The copy has no bounds check, so
    // a page may list at most the six options that items holds.
    ConfigPage p;
    p.title = title;
    p.kind = kind;
    std::size_t slot = 0;
    for (const auto& option : options) p.items[slot++] = option;
    return p;
  };
  // The order must match the page index constants, kModelPage to kResultPage. Gas options are
  // separate bits, so CO2 and O2 together make 0xA000.
  return ConfigPageTable{
      page("Kivora model", OneOf,
           {{"&1. Kivora 40", 1}, {"&2. Kivora 200", 2}, {"&3. Kivora 500", 3},
            {"&4. Kivora 1000", 4}, {"&8. Miravel", 8}, {"&9. QPX", 9}}),
      page("Handler configuration", OneOf, {{"&1. Standard", 1}, {"&2. Mirrored", 2}}),
      page("Kivora type", OneOf,
           {{"&1. IC", 1}, {"&2. HC", 2}, {"&3. DC", 3}, {"&4. HR", 4}, {"&5. DR", 5},
            {"&6. DF - Deep freezing", 6}}),
      page("Kivora gate", OneOf, {{"&1. Above opening", 1}, {"&2. Below opening", 2}}),
      page("Kivora speed", OneOf, {{"&1. HS", 1}, {"&2. UHS", 2}}),
      page("Transfer station", OneOf,
           {{"&1. Swap", 1}, {"&2. Slide", 2}, {"&3. Lift", 3}, {"&4. Other", 4}}),
      page("Gasing options", BitSet, {{"&1. CO2", 0x8000}, {"&2. N2", 0x4000}, {"&3. O2", 0x2000}}),
      page("Result Value", OneOf, {}),
  };
}

void ClearPage(ConfigPage& page) {
  page.selected = -1;
  page.value = 0;
}

void ResetConfigPages(SessionState& state) {
  // Clearing touches just the choice, so titles and options survive and the table need not be
  // rebuilt.
  for (ConfigPage& page : state.wizard.ConfigPages) ClearPage(page);
  state.wizard.currentPage = 0;
}

std::array<DmValue, kCarriedDmCount> InitialCarriedDms() {
  std::array<DmValue, kCarriedDmCount> dms{};
  // Each entry starts at -1, the mark of a failed read, so a word not yet read cannot pass for a
  // real 0.
  for (int k = 0; k < kCarriedDmCount; ++k) dms[k] = DmValue{kCarriedDmNumbers[k], -1};
  return dms;
}

void NoteRunCause(SessionState& state, std::string_view cause) {
  // An empty cause leaves the place free for a later one.
  if (state.record.runCause.empty()) state.record.runCause = std::string(cause);
}

void NoteFileProblem(SessionState& state, const std::string& problem) {
  for (const std::string& noted : state.record.fileProblems) {
    if (noted == problem) return;
  }
  state.record.fileProblems.push_back(problem);
}

SessionState::SessionState() {
  link.ReplyBuffer.assign(kReplyBufferSize, 0);
  link.ReadBackBuffer.assign(kReadBackBufferSize, 0);
  wizard.ConfigPages = InitialConfigPages();
  readings.carriedDms = InitialCarriedDms();
  image.ProgramImage.assign(kProgramImageSize, 0);
}

SessionState::~SessionState() {
  // The state owns the open log stream; being non-copyable, it cannot close the same stream twice
  // through a copy.
  if (report.logStream != nullptr) std::fclose(report.logStream);
}

}  // namespace velunor
