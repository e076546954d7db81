// tests/support/OpenThrough.h
//
// A port opener's answer as a port and one text: the port and its note, or nothing and the
// refusal's reason. The form of FunctionPortOpener's function, for the tests whose functions
// open through a real opener and for those that read an opener's text either way.
#pragma once

#include <memory>
#include <string>

#include "core/SerialPort.h"

namespace velunor::test {

inline std::unique_ptr<SerialPort> OpenThrough(PortOpener& opener, const std::string& name,
                                               std::string& text) {
  Opened<SerialPort> opened = opener.Open(name);
  text = opened ? opened.note() : opened.reason();
  return opened.Take();
}

}  // namespace velunor::test
