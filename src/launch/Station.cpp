#include "launch/Station.h"

namespace velunor {

struct Station::Impl {
  StationSetup setup;
  StationObserver& observer;
  StationSummary summary;
};

RunSetup UnitRunSetup(const StationSetup& setup, const std::string&) {
  RunSetup unit;
  unit.logToFile = setup.logToFile;
  unit.productionMode = setup.production;
  unit.overwriteSettings = setup.overwriteSettings;
  unit.noRetry = setup.noRetry;
  return unit;
}

std::string UnitLogFileName(const std::string& port) { return "updater-" + port + ".log"; }

Station::Station(StationSetup setup, StationObserver& observer)
    : impl_(new Impl{std::move(setup), observer, {}}) {}
Station::~Station() = default;
bool Station::Start(std::string& error) {
  error = "not built yet";
  return false;
}
void Station::Stop() {}
const StationSummary& Station::Wait() { return impl_->summary; }
std::vector<StationUnitView> Station::Units() const { return {}; }

}  // namespace velunor
