#include "launch/StationForm.h"

#include <sstream>
#include <utility>

#include "core/Session.h"

namespace velunor {

namespace {

// "2,1,,none": one entry a page, an empty place for a page kept as it is.
std::vector<std::string> ConfigPages(const std::string& text) {
  std::vector<std::string> pages;
  std::string page;
  std::istringstream in(text);
  while (std::getline(in, page, ',')) {
    const std::size_t first = page.find_first_not_of(' ');
    const std::size_t last = page.find_last_not_of(' ');
    pages.push_back(first == std::string::npos ? std::string() : page.substr(first, last - first + 1));
  }
  if (!text.empty() && text.back() == ',') pages.emplace_back();
  return pages;
}

// "3=120 DM22=7": the row (a number or a name) and its value; a word without '=' is passed
// on as a row with no value, which the parameter editor refuses as it would a typed one.
std::vector<std::pair<std::string, std::string>> Params(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> params;
  std::istringstream in(text);
  std::string word;
  while (in >> word) {
    const std::size_t equals = word.find('=');
    if (equals == std::string::npos) {
      params.emplace_back(word, std::string());
    } else {
      params.emplace_back(word.substr(0, equals), word.substr(equals + 1));
    }
  }
  return params;
}

}  // namespace

std::vector<std::string> StationFormPorts(const std::string& ports) {
  std::vector<std::string> names;
  std::istringstream in(ports);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) continue;
    const std::size_t last = line.find_last_not_of(" \t\r");
    names.push_back(line.substr(first, last - first + 1));
  }
  return names;
}

StationForm FormFromRun(Session& session) {
  StationForm form;
  for (const std::string& port : session.state.link.offeredPorts) form.ports += (form.ports.empty() ? "" : "\n") + port;
  form.production = session.state.options.productionMode;
  form.operatorName = session.state.wizard.operatorName;
  return form;
}

StationSetup SetupFromForm(const StationForm& form, StationSetup base) {
  base.ports = StationFormPorts(form.ports);
  base.options.productionMode = form.production;
  StationAnswers& answers = base.answers;
  answers.codFile = form.codFile;
  if (!form.config.empty()) answers.configPages = ConfigPages(form.config);
  answers.params = Params(form.params);
  if (form.production) {
    answers.operatorName = form.operatorName;
    answers.customer = form.customer;
    answers.comment = form.comment;
    base.serials = form.serials;
  }
  return base;
}

}  // namespace velunor
