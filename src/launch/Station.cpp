#include "launch/Station.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/Wizard.h"
#include "app/WizardPages.h"
#include "app/WizardRoad.h"
#include "core/MessageBoxAnswers.h"
#include "core/Session.h"
#include "launch/SerialLedger.h"
#include "launch/StationDesktop.h"
#include "launch/StationSummaryFiles.h"
#include "launch/StationUnitRow.h"
#include "launch/UnitSerial.h"
#include "log/EventLog.h"
#include "platform/Folders.h"
#include "platform/NativePlatform.h"
#include "update/RunOutcome.h"

namespace velunor {

namespace {

// The station's own stop, or the program's signal, whichever came first.
class StationStop final : public StopRequest {
 public:
  explicit StationStop(const StopRequest* outer) : outer_(outer) {}
  int Signal() const override {
    const int outer = outer_ ? outer_->Signal() : 0;
    return outer != 0 ? outer : own_.load();
  }
  void Request() {
    int none = 0;
    own_.compare_exchange_strong(none, SIGTERM);
  }

 private:
  const StopRequest* outer_;
  std::atomic<int> own_{0};
};

// A unit reads the settings as they are and keeps what it writes to itself: several units
// at once would otherwise replace one settings file in turn, each over the others' values.
class UnitSettings final : public SettingsStore {
 public:
  explicit UnitSettings(std::unique_ptr<SettingsStore> inner) : inner_(std::move(inner)) {}
  std::optional<std::string> Get(const std::string& name) override {
    const auto own = written_.values.find(name);
    if (own != written_.values.end()) return own->second;
    return inner_->Get(name);
  }
  void Put(const std::string& name, const std::string& value) override { written_.Put(name, value); }
  std::string Problem() const override { return inner_->Problem(); }

 private:
  std::unique_ptr<SettingsStore> inner_;
  MemorySettingsStore written_;
};

std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder;
}

// "/dev/serial/by-id/usb-X-if00" names its log "updater-usb-X-if00.log", "socket://h:4001"
// "updater-socket-h-4001.log": the port's last path part (or, with `wholeName`, the whole
// name without its leading separators), with what a file name cannot hold made '-'.
std::string PortSlug(const std::string& port, bool wholeName = false) {
  std::string name = port;
  const auto scheme = name.find("://");
  if (scheme != std::string::npos) {
    name = name.substr(0, scheme) + "-" + name.substr(scheme + 3);
  } else if (wholeName) {
    const auto first = name.find_first_not_of("/\\");
    name = first == std::string::npos ? "" : name.substr(first);
  } else {
    const auto slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name = name.substr(slash + 1);
  }
  for (char& c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.';
    if (!plain) c = '-';
  }
  return name.empty() ? "port" : name;
}

}  // namespace

std::string UnitLogFileName(const std::string& port) { return "updater-" + PortSlug(port) + ".log"; }

std::vector<std::string> UnitLogFileNames(const std::vector<std::string>& ports) {
  std::map<std::string, int> lastParts;
  for (const std::string& port : ports) ++lastParts[PortSlug(port)];
  std::vector<std::string> names;
  std::set<std::string> taken;
  for (const std::string& port : ports) {
    const std::string slug = PortSlug(port, lastParts[PortSlug(port)] > 1);
    std::string name = "updater-" + slug + ".log";
    for (int k = 2; taken.count(name) != 0; ++k) name = "updater-" + slug + "-" + std::to_string(k) + ".log";
    taken.insert(name);
    names.push_back(name);
  }
  return names;
}

// Every unit's run options are set here and nowhere else.
RunSetup UnitRunSetup(const StationSetup& setup, const std::string& port,
                      const std::string& logFileName, const StopRequest& stop) {
  RunSetup unit;
  unit.options = setup.options;
  unit.options.logToFile = true;
  unit.options.verifyAfter = true;
  if (!setup.answers.codFile.empty()) unit.options.namedCodFile = setup.answers.codFile;
  unit.logFileName = logFileName;
  unit.stop = &stop;
  if (!setup.rootFolder.empty()) {
    Platform platform = NativePlatform();
    platform.rootFolder = WithSlash(setup.rootFolder);
    unit.platform = std::move(platform);
  }
  unit.settings = std::make_unique<UnitSettings>(NativeSettingsStore());
  if (setup.unitLine) setup.unitLine(port, unit);
  return unit;
}

struct Station::Impl {
  struct Question {
    std::mutex mutex;
    std::condition_variable answered;
    std::optional<int> answer;
  };

  struct Unit {
    mutable std::mutex mutex;
    StationUnitView view;
    std::string logFileName;
    std::thread thread;
  };

  Impl(StationSetup s, StationObserver& o) : setup(std::move(s)), observer(o), stop(setup.stop) {}

  void Changed(Unit& unit, const std::function<void(StationUnitView&)>& change) {
    StationUnitView copy;
    {
      std::lock_guard lock(unit.mutex);
      change(unit.view);
      copy = unit.view;
    }
    observer.UnitChanged(copy);
  }

  int Ask(Unit& unit, const MessageBoxRequest& request) {
    auto question = std::make_shared<Question>();
    Changed(unit, [&](StationUnitView& v) { v.phase = UnitPhase::Asking; });
    observer.Ask(unit.view.port, request, [question](int result) {
      std::lock_guard lock(question->mutex);
      if (!question->answer) question->answer = result;
      question->answered.notify_all();
    });
    int result = SafeAnswer(request);
    {
      std::unique_lock lock(question->mutex);
      // The station's stop ends the wait with the safe answer; the wakeups only look at it.
      while (!question->answer && stop.Signal() == 0) {
        question->answered.wait_for(lock, std::chrono::milliseconds(200));
      }
      if (question->answer) result = *question->answer;
    }
    Changed(unit, [&](StationUnitView& v) { v.phase = UnitPhase::Running; });
    return result;
  }

  void RunUnit(Unit& unit);

  StationSetup setup;
  StationObserver& observer;
  StationStop stop;
  std::optional<SerialLedger> ledger;
  std::vector<std::unique_ptr<Unit>> units;
  bool started = false;
  bool waited = false;
  StationSummary summary;
  std::mutex waitMutex;
};

void Station::Impl::RunUnit(Unit& unit) {
  const std::string port = unit.view.port;
  std::string error;
  const std::unique_ptr<Run> run = Run::Open(UnitRunSetup(setup, port, unit.logFileName, stop), error);
  if (!run) {
    Changed(unit, [&](StationUnitView& v) {
      v.phase = UnitPhase::Done;
      v.state = "Cannot start: " + error;
      v.reason = v.state;
      v.outcome = outcome::kNotComplete;
    });
    return;
  }
  Session& session = run->session();
  SessionState& state = session.state;

  std::optional<UnitSerial> serial;
  if (ledger) serial.emplace(*ledger, port);
  StationDesktopHooks hooks;
  hooks.stateChanged = [&](const std::string& text) {
    Changed(unit, [&](StationUnitView& v) { v.state = text; });
  };
  hooks.progressChanged = [&](int position, int low, int high) {
    Changed(unit, [&](StationUnitView& v) {
      v.progress = position - low;
      v.progressMax = high - low;
    });
  };
  hooks.ask = [&](const MessageBoxRequest& request) { return Ask(unit, request); };
  if (serial) {
    hooks.allotSerial = [&](std::string& why) -> std::optional<std::string> {
      const auto number = serial->Allot(state.readings.serialNumber, why);
      if (!number) return std::nullopt;
      Changed(unit, [&](StationUnitView& v) { v.serial = std::to_string(*number); });
      return std::to_string(*number);
    };
    session.beforeProgramSent = [&](std::string& why) { return serial->BeforeProgramSent(why); };
  }
  StationDesktop desktop(setup.answers, std::move(hooks));
  session.AttachDesktop(desktop);
  std::string stableName;
  if (!setup.unitLine) stableName = NativePortOpener().Describe(port);
  Changed(unit, [&](StationUnitView& v) {
    v.phase = UnitPhase::Running;
    v.stableName = stableName;
    v.logPath = session.RootFile(state.report.logFileName);
  });

  const std::uint32_t began = session.clock.WallTickCount();
  InitMainWindow(session);
  WizardRoad road;
  road.port = port;
  road.operatorName = [&] { return std::optional<std::string>(setup.answers.operatorName); };
  const bool succeeded = DriveWizard(session, road).succeeded;
  const std::uint32_t duration = session.clock.WallTickCount() - began;
  run->Close();
  session.DetachDesktop();

  session.beforeProgramSent = nullptr;
  std::string ledgerProblem;
  if (serial) serial->Finish(succeeded, ledgerProblem);
  Changed(unit, [&](StationUnitView& v) {
    v.durationMs = duration;
    FillUnitRow(v, state, {succeeded, serial.has_value(),
                           !desktop.problem().empty() ? desktop.problem() : ledgerProblem});
  });
}

Station::Station(StationSetup setup, StationObserver& observer)
    : impl_(std::make_unique<Impl>(std::move(setup), observer)) {
  const std::vector<std::string> logFileNames = UnitLogFileNames(impl_->setup.ports);
  for (std::size_t k = 0; k < impl_->setup.ports.size(); ++k) {
    auto unit = std::make_unique<Impl::Unit>();
    unit->view.port = impl_->setup.ports[k];
    unit->logFileName = logFileNames[k];
    impl_->units.push_back(std::move(unit));
  }
}

Station::~Station() {
  if (impl_->started && !impl_->waited) {
    Stop();
    Wait();
  }
}

bool Station::Start(std::string& error) {
  Impl& impl = *impl_;
  if (impl.started) return true;
  if (impl.setup.ports.empty()) {
    error = "a station needs at least one port";
    return false;
  }
  std::string root = impl.setup.rootFolder.empty() ? NativePlatform().rootFolder
                                                   : WithSlash(impl.setup.rootFolder);
  impl.setup.rootFolder = root;
  if (!EnsureFolder(root)) {
    error = "the root folder " + root + " cannot be made";
    return false;
  }
  if (impl.setup.options.productionMode && !impl.setup.serials.empty()) {
    std::vector<std::int32_t> pool;
    if (!ParseSerialSource(impl.setup.serials, pool, error)) return false;
    impl.ledger.emplace(root + kSerialLedgerName, std::move(pool), NativePlatform().utcNow);
  }
  impl.started = true;
  for (auto& unit : impl.units) {
    Impl::Unit& slot = *unit;
    slot.thread = std::thread([&impl, &slot] { impl.RunUnit(slot); });
  }
  return true;
}

void Station::Stop() { impl_->stop.Request(); }

const StationSummary& Station::Wait() {
  Impl& impl = *impl_;
  std::lock_guard lock(impl.waitMutex);
  if (impl.waited || !impl.started) return impl.summary;
  for (auto& unit : impl.units) {
    if (unit->thread.joinable()) unit->thread.join();
  }
  impl.waited = true;
  impl.summary.units = Units();
  impl.summary.allSucceeded = true;
  for (const StationUnitView& unit : impl.summary.units) impl.summary.allSucceeded &= unit.succeeded;
  const auto now = impl.setup.utcNow ? impl.setup.utcNow : NativePlatform().utcNow;
  WriteStationSummary(impl.summary, impl.setup.rootFolder, now ? now() : UtcTime{});
  impl.observer.Finished(impl.summary);
  return impl.summary;
}

std::vector<StationUnitView> Station::Units() const {
  std::vector<StationUnitView> views;
  for (const auto& unit : impl_->units) {
    std::lock_guard lock(unit->mutex);
    views.push_back(unit->view);
  }
  return views;
}

}  // namespace velunor
