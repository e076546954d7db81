#include "gui/SystemPorts.h"

namespace velunor::gui {

namespace {

// Stands in until the POSIX serial port is part of the core: no port opens.
class NoPorts final : public PortOpener {
 public:
  std::unique_ptr<SerialPort> Open(const std::string&, std::string& reason) override {
    reason = "not found or unplugged";
    return nullptr;
  }
  std::vector<std::string> CandidatePorts() override { return {}; }
};

}  // namespace

std::unique_ptr<PortOpener> MakeSystemPortOpener() { return std::make_unique<NoPorts>(); }

}  // namespace velunor::gui
