/*
 * Drives the wizard through its dialog model, looking up the current page's kind in the session
 * state to choose between radio buttons and check boxes. An empty page in the script just presses
 * Next.
 */
#include "ConfigScript.h"

#include <sstream>

#include "app/ConfigDialog.h"

namespace velunor::test {

void PlayConfigScript(DialogModel& model, SessionState& state, const std::string& script) {
  std::istringstream in(script);
  std::string page;
  while (std::getline(in, page, '/')) {
    std::istringstream slots(page);
    int slot = 0;
    while (slots >> slot) {
      if (state.wizard.ConfigPages[state.wizard.currentPage].kind == OneOf) {
        model.ClickRadio(kConfigRadioIds[slot]);
      } else {
        model.SetChecked(kConfigCheckIds[slot], true);
      }
    }
    model.Command(kConfigNextId);
  }
  // A script that ends before the result page gets no extra Next.
  if (state.wizard.currentPage == kResultPage) model.Command(kConfigNextId);
}

}  // namespace velunor::test
