// src/gui/QtText.h
//
// The core's texts are 8-bit ISO 8859-1 strings with Windows line ends; Qt's are Unicode.
// ToQt turns a core text into a QString (a "\r\n", and a lone "\r" or "\n", is one line
// break); FromQt turns what the operator typed back into ISO 8859-1, each character
// outside it becoming "?".
#pragma once

#include <QtCore/QString>

#include <string>
#include <string_view>

namespace velunor::gui {

inline QString ToQt(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// A text shown on several lines: every Windows line end becomes one "\n".
inline QString ToQtLines(std::string_view text) {
  QString lines = ToQt(text);
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return lines;
}

inline std::string FromQt(const QString& text) {
  const QByteArray latin1 = text.toLatin1();   // unmappable characters become '?'
  return std::string(latin1.constData(), static_cast<std::size_t>(latin1.size()));
}

}  // namespace velunor::gui
