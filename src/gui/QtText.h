// src/gui/QtText.h
//
// The core's texts are 8-bit ISO 8859-1 strings with Windows line ends, a character past
// ISO 8859-1 held as its UTF-8 (core/TypedText.h); Qt's are Unicode. ToQt turns a core text
// into a QString (ToQtLines: a "\r\n", and a lone "\r" or "\n", is one line break);
// FromQt turns what the operator typed back into a core text, every character kept.
#pragma once

#include <QtCore/QString>

#include <string>
#include <string_view>

#include "core/TypedText.h"

namespace velunor::gui {

inline QString ToQt(std::string_view text) {
  const std::string utf8 = TextToUtf8(text);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// A text shown on several lines: every Windows line end becomes one "\n".
inline QString ToQtLines(std::string_view text) {
  QString lines = ToQt(text);
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return lines;
}

inline std::string FromQt(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return TextFromUtf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

}  // namespace velunor::gui
