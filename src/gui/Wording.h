// src/gui/Wording.h
//
// The operator's words on the Qt desktop: a text of the system, in English as the core
// makes it, shown in the run's language (core/Catalog.h) as a QString. The language is the
// run's for its whole length; a choice made in the Options window is the next run's.
#pragma once

#include <QtCore/QString>

#include <string_view>

#include "core/Catalog.h"
#include "gui/QtText.h"

namespace velunor::gui {

class Wording {
 public:
  explicit Wording(Language language) : language_(language) {}

  Language language() const { return language_; }
  QString Text(std::string_view english) const { return ToQt(ShownText(language(), english)); }
  QString Lines(std::string_view english) const { return ToQtLines(ShownText(language(), english)); }

 private:
  Language language_;
};

}  // namespace velunor::gui
