#include "core/CaptionMnemonic.h"

#include <cctype>

namespace velunor {

std::string WithoutMnemonic(const std::string& caption) {
  std::string out;
  for (std::size_t k = 0; k < caption.size(); ++k) {
    if (caption[k] == '&' && k + 1 < caption.size() && caption[k + 1] != '&') continue;
    out += caption[k];
  }
  return out;
}

char ChoosingDigit(const std::string& caption) {
  const auto amp = caption.find('&');
  if (amp != std::string::npos && amp + 1 < caption.size() &&
      std::isdigit(static_cast<unsigned char>(caption[amp + 1]))) {
    return caption[amp + 1];
  }
  return 0;
}

}  // namespace velunor
