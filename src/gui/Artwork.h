// src/gui/Artwork.h
//
// The pictures and the program icon are compiled into the front end (src/gui/CMakeLists.txt)
// under ":/velunor/", each as its name with ".png". A template's picture control names its
// picture that way.
#pragma once

#include <QtCore/QString>

#include <string_view>

#include "gui/QtText.h"

namespace velunor::gui {

inline constexpr const char* kProgramIconName = "velunor-updater";

inline QString ArtworkPath(std::string_view name) {
  return QStringLiteral(":/velunor/") + ToQt(name) + QStringLiteral(".png");
}

}  // namespace velunor::gui
