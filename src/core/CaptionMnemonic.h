// src/core/CaptionMnemonic.h
//
// A caption's mnemonic: the letter after its '&' ("&1. Kivora 40" is chosen by '1'), which the
// desktops underline and the terminal and the station answer by.
#pragma once

#include <string>

namespace velunor {

// The caption as a terminal shows it: "&1. Kivora 40" as "1. Kivora 40" ("&&" is one "&").
std::string WithoutMnemonic(const std::string& caption);

// The digit that chooses the caption, or 0 when its mnemonic is no digit or it has none.
char ChoosingDigit(const std::string& caption);

}  // namespace velunor
