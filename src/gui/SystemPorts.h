// src/gui/SystemPorts.h
//
// The port opener of this machine's serial devices, for the desktop program.
#pragma once

#include <memory>

#include "plc/SerialPort.h"

namespace velunor::gui {

std::unique_ptr<PortOpener> MakeSystemPortOpener();

}  // namespace velunor::gui
