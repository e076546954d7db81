#include "cli/StationTerminal.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <istream>
#include <memory>
#include <mutex>
#include <ostream>
#include <sstream>
#include <thread>

#include "app/ExitStatus.h"
#include "cli/ButtonPrompt.h"
#include "cli/TerminalDesktop.h"
#include "core/Catalog.h"
#include "core/TypedText.h"
#include "core/MessageBoxAnswers.h"
#include "core/TextCase.h"
#include "launch/FreeSerial.h"
#include "launch/SerialLedger.h"
#include "launch/Station.h"
#include "launch/StationSummaryFiles.h"
#include "platform/InterruptSignals.h"
#include "platform/NativePlatform.h"

namespace velunor::cli {

namespace {

std::string PhaseWord(const StationUnitView& unit) {
  switch (unit.phase) {
    case UnitPhase::Waiting: return "waiting";
    case UnitPhase::Running: return "running";
    case UnitPhase::Asking: return "question";
    case UnitPhase::Done: return unit.succeeded ? "ok" : unit.outcome;
  }
  return "";
}

class TerminalObserver final : public StationObserver {
 public:
  TerminalObserver(std::istream& in, std::ostream& out, bool onTerminal,
                   const std::vector<std::string>& ports, Language language)
      : in_(in), out_(out), onTerminal_(onTerminal), language_(language), ports_(ports), lines_(ports.size()) {
    std::size_t width = 4;
    for (const auto& port : ports) width = std::max(width, port.size());
    portWidth_ = width;
    if (onTerminal_) {
      for (std::size_t k = 0; k < ports.size(); ++k) {
        StationUnitView waiting;
        waiting.port = ports[k];
        lines_[k] = Render(waiting);
        out_ << lines_[k] << "\n";
      }
      out_ << std::flush;
    }
  }

  // A reader waiting for a question has ended with Finished; one still in a read that only
  // the input's end can finish is left to end with the program.
  ~TerminalObserver() override {
    if (!reader_.joinable()) return;
    std::unique_lock lock(mutex_);
    const bool reading = reading_;
    finished_ = true;
    asked_.notify_all();
    lock.unlock();
    if (reading) {
      reader_.detach();
    } else {
      reader_.join();
    }
  }

  void UnitChanged(const StationUnitView& unit) override {
    std::lock_guard lock(mutex_);
    const std::size_t index = IndexOf(unit.port);
    if (onTerminal_) {
      const std::string line = Render(unit);
      if (line == lines_[index]) return;
      lines_[index] = line;
      // From the line below the block: up to the unit's line, rewrite it, back.
      out_ << "\x1b" "7\x1b[" << (ports_.size() - index) << "A\r\x1b[2K" << TerminalText(line)
           << "\x1b" "8" << std::flush;
      return;
    }
    std::string text = unit.state;
    if (unit.phase == UnitPhase::Done) {
      text = ShownText(language_, unit.succeeded ? "done: ok" : "done: " + unit.outcome + " (" + unit.state + ")") +
             (unit.serial.empty() ? std::string() : ShownText(language_, ", serial " + unit.serial));
    } else {
      text = ShownText(language_, text);
    }
    if (text.empty() || text == lines_[index]) return;
    lines_[index] = text;
    out_ << unit.port << ": " << TerminalText(text) << "\n" << std::flush;
  }

  void Ask(const std::string& port, const MessageBoxRequest& request, StationAnswer answer) override {
    std::lock_guard lock(mutex_);
    if (inputEnded_) {
      answer(SafeAnswer(request));
      return;
    }
    questions_.push_back({port, request, std::move(answer)});
    if (!reader_.joinable()) reader_ = std::thread([this] { ReadAnswers(); });
    asked_.notify_all();
  }

  void Finished(const StationSummary&) override {
    std::lock_guard lock(mutex_);
    finished_ = true;
    asked_.notify_all();
  }

 private:
  struct Question {
    std::string port;
    MessageBoxRequest request;
    StationAnswer answer;
  };

  std::size_t IndexOf(const std::string& port) const {
    for (std::size_t k = 0; k < ports_.size(); ++k) {
      if (ports_[k] == port) return k;
    }
    return 0;
  }

  std::string Render(const StationUnitView& unit) const {
    std::ostringstream line;
    line << unit.port << std::string(portWidth_ - unit.port.size(), ' ') << "  ";
    const int percent = unit.progressMax > 0 ? unit.progress * 100 / unit.progressMax : 0;
    line << (unit.phase == UnitPhase::Running ? std::to_string(std::clamp(percent, 0, 100)) + "%" : "") << "\t"
         << ShownText(language_, PhaseWord(unit)) << "\t" << (unit.serial.empty() ? "-" : unit.serial) << "\t"
         << ShownText(language_, unit.state).substr(0, 50);
    return line.str();
  }

  // One question at a time, in the order asked; the block of unit lines stays below.
  void ReadAnswers() {
    std::unique_lock lock(mutex_);
    for (;;) {
      asked_.wait(lock, [this] { return !questions_.empty() || finished_; });
      if (questions_.empty()) return;
      Question question = std::move(questions_.front());
      questions_.pop_front();
      const auto buttons = ButtonsOf(question.request.buttons);
      const std::string prompt = question.port + ": " + TerminalText(ShownText(language_, ButtonPrompt(buttons)));
      std::string text = question.port + ": " + TerminalText(ShownText(language_, question.request.caption)) + ":\n";
      std::istringstream body(TerminalText(ShownText(language_, question.request.text)));
      for (std::string line; std::getline(body, line);) text += question.port + ":   " + line + "\n";
      int result = SafeAnswer(question.request);
      for (bool first = true;; first = false) {
        if (onTerminal_) {
          // Above the block: the block is cleared, the question printed, the block again.
          out_ << "\x1b[" << ports_.size() << "A\r\x1b[J" << (first ? text : "");
          for (const std::string& line : lines_) out_ << TerminalText(line) << "\n";
        } else if (first) {
          out_ << text;
        }
        out_ << prompt << std::flush;
        reading_ = true;
        lock.unlock();
        std::string typed;
        const bool got = static_cast<bool>(std::getline(in_, typed));
        lock.lock();
        reading_ = false;
        if (onTerminal_ && got) out_ << "\x1b[1A\r\x1b[2K" << std::flush;
        if (!got) {
          out_ << TerminalText(ShownText(language_, "(end of input)")) << "\n" << std::flush;
          inputEnded_ = true;
          break;
        }
        if (!onTerminal_) out_ << typed << "\n";
        if (const auto chosen = ChosenButton(buttons, Lower(Trim(typed)))) {
          result = *chosen;
          break;
        }
      }
      question.answer(result);
      if (inputEnded_) {
        for (Question& later : questions_) later.answer(SafeAnswer(later.request));
        questions_.clear();
        return;
      }
    }
  }

  std::istream& in_;
  std::ostream& out_;
  const bool onTerminal_;
  const Language language_;
  const std::vector<std::string> ports_;
  std::size_t portWidth_ = 4;
  std::vector<std::string> lines_;   // what each unit's line shows
  std::mutex mutex_;
  std::condition_variable asked_;
  std::deque<Question> questions_;
  bool inputEnded_ = false;
  bool finished_ = false;
  bool reading_ = false;
  std::thread reader_;
};

// In production, what the command line does not give is asked once, for every unit.
bool AskBatchAnswers(const CliOptions& options, StationAnswers& answers, std::istream& in,
                     std::ostream& out) {
  const Language language = LanguageOf(options.run);
  auto ask = [&](const std::string& prompt) -> std::optional<std::string> {
    out << TerminalText(ShownText(language, prompt)) << std::flush;
    std::string line;
    if (!std::getline(in, line)) {
      out << TerminalText(ShownText(language, "(end of input)")) << "\n";
      return std::nullopt;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return TextFromUtf8(line);
  };
  if (!options.operatorName) {
    const auto name = ask("Operator name (for every unit): ");
    if (!name || Trim(*name).empty()) return false;
    answers.operatorName = Trim(*name);
  }
  if (!answers.configPages) {
    const auto pages = ask("Configuration for every unit (as --config D,D,...): ");
    if (!pages) return false;
    answers.configPages = SplitConfigAnswer(*pages);
  }
  // --yes and --transfer take the file's values as they stand, and the dialog's customer and
  // comment: a batch given by options asks nothing.
  const bool byOptions = options.answers.yes || options.answers.transfer;
  if (options.answers.params.empty() && !byOptions) {
    const auto params = ask("Parameters for every unit (ROW=VALUE ..., empty line for none): ");
    if (!params) return false;
    std::istringstream words(*params);
    for (std::string word; words >> word;) {
      ParamAnswer param;
      if (!SplitParamAnswer(word, param)) return false;
      answers.params.emplace_back(param.row, param.value);
    }
  }
  if (!answers.customer && !byOptions) {
    const auto customer = ask("Customer for every unit (empty line keeps the dialog's): ");
    if (!customer) return false;
    if (!customer->empty()) answers.customer = *customer;
  }
  if (!answers.comment && !byOptions) {
    const auto comment = ask("Comment for every unit (empty line keeps the dialog's): ");
    if (!comment) return false;
    if (!comment->empty()) answers.comment = *comment;
  }
  return true;
}

}  // namespace

int RunStationCli(const CliOptions& options, const StopRequest& stop, std::istream& in,
                  std::ostream& out, std::ostream& errors, bool onTerminal) {
  const Language language = LanguageOf(options.run);
  StationSetup setup;
  setup.ports = options.ports;
  setup.options = options.run;
  setup.stop = &stop;
  if (options.serials) setup.serials = *options.serials;
  StationAnswers& answers = setup.answers;
  const PreAnswers& given = options.answers;
  answers.yes = given.yes;
  if (options.operatorName) answers.operatorName = TextFromUtf8(*options.operatorName);
  if (given.configPages) answers.configPages = given.configPages;
  for (const ParamAnswer& param : given.params) answers.params.emplace_back(param.row, TextFromUtf8(param.value));
  if (given.customer) answers.customer = TextFromUtf8(*given.customer);
  if (given.comment) answers.comment = TextFromUtf8(*given.comment);
  answers.codFile = options.run.namedCodFile;   // as typed: a name goes to the system so
  if (options.run.productionMode && !AskBatchAnswers(options, answers, in, out)) {
    errors << TerminalText(ShownText(language, "Station cancelled: the batch's answers were not given; nothing was written."))
           << "\n";
    return kExitCancelled;
  }

  out << TerminalText(ShownText(language, "Station: " + std::to_string(setup.ports.size()) +
                                                (setup.ports.size() == 1 ? " unit" : " units") +
                                                (setup.options.productionMode ? ", production" : "")))
      << "\n" << std::flush;
  TerminalObserver observer(in, out, onTerminal, setup.ports, language);
  Station station(std::move(setup), observer);
  std::string error;
  if (!station.Start(error)) {
    errors << "velunor-updater-cli: " << TerminalText(ShownText(language, error)) << "\n";
    return kExitUsage;
  }
  const StationSummary& summary = station.Wait();

  out << "\n" << TerminalText(ShownText(language, "Port\tSerial\tOutcome\tDuration\tAttempts\tReport")) << "\n";
  std::string failed;
  for (const StationUnitView& unit : summary.units) {
    out << unit.port << "\t" << (unit.serial.empty() ? "-" : unit.serial) << "\t" << unit.outcome << "\t"
        << DurationText(unit.durationMs) << "\t" << unit.attempts << "\t"
        << TerminalText(unit.reportPath.empty() ? "-" : unit.reportPath) << "\n";
    if (!unit.succeeded) failed += (failed.empty() ? "" : ", ") + unit.port + " (" + unit.outcome + ")";
  }
  if (!summary.htmlPath.empty()) out << TerminalText(ShownText(language, "Summary: " + summary.htmlPath)) << "\n";
  if (!summary.csvPath.empty()) out << TerminalText(ShownText(language, "Summary: " + summary.csvPath)) << "\n";
  if (!summary.writeProblem.empty()) errors << "velunor-updater-cli: " << TerminalText(ShownText(language, summary.writeProblem)) << "\n";
  // The verdict is the last line: on standard output when every unit succeeded, else with the errors.
  out << std::flush;
  if (summary.allSucceeded) {
    out << TerminalText(ShownText(language, "Every unit succeeded.")) << "\n" << std::flush;
  } else {
    errors << TerminalText(ShownText(language, "Not every unit succeeded: " + failed)) << "\n" << std::flush;
  }
  if (stop.Signal() != 0) return InterruptSignals::ExitStatus(stop.Signal());
  return summary.allSucceeded ? kExitOk : kExitNotComplete;
}

int FreeSerialCli(const CliOptions& options, std::ostream& out, std::ostream& errors) {
  const std::string number = options.freeSerial.value_or("");
  std::vector<std::int32_t> numbers;
  std::string problem;
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos ||
      !ParseSerialSource(number, numbers, problem) || numbers.size() != 1) {
    errors << "velunor-updater-cli: --free-serial needs one number from 1 to 65535\n";
    return kExitUsage;
  }
  const Platform platform = NativePlatform();
  FreeSerialRequest request;
  request.number = numbers[0];
  request.force = options.force;
  request.reason = TextFromUtf8(options.reason.value_or(""));
  const FreeSerialResult result = FreeSerial(platform.rootFolder + kSerialLedgerName, request, platform.utcNow);
  (result.freed ? out : errors) << (result.freed ? "" : "velunor-updater-cli: ") << TerminalText(result.text) << "\n";
  return result.freed ? kExitOk : kExitNotComplete;
}

}  // namespace velunor::cli
