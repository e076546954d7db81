// src/cli/RunEndings.h
//
// How a run of the terminal wizard ended, said in its last line: "Update complete ...",
// "Update cancelled; nothing was written to the PLC.", "Update failed: <why>". The reason
// comes from what the run met last: a port that did not open (with the system's reason and
// hint, which otherwise only the log holds), the status line's text, or the last box that
// reported an error.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Restore.h"
#include "app/Verify.h"
#include "core/ForwardingPortOpener.h"
#include "core/SerialPort.h"

namespace velunor {
struct SessionState;
}

namespace velunor::cli {

// A PortOpener that passes every open on and tells its listener of each refusal, with the
// port's name and the opener's reason, once Listen has been called (the port list is probed
// before that, quietly); and its note listener of the note a port opened with (a setting
// the line did not take, what a raw network port cannot do), each note once a run.
class NotingPortOpener final : public ForwardingPortOpener {
 public:
  explicit NotingPortOpener(PortOpener& inner) : ForwardingPortOpener(inner) {}

  void Listen(std::function<void(const std::string& name, const std::string& reason)> listener) {
    listener_ = std::move(listener);
  }
  void ListenNotes(std::function<void(const std::string& name, const std::string& note)> listener) {
    noteListener_ = std::move(listener);
  }
  const std::string& lastRefusal() const { return lastRefusal_; }   // "NAME: reason"

  Opened<SerialPort> Open(const std::string& name) override;

 private:
  std::function<void(const std::string&, const std::string&)> listener_;
  std::function<void(const std::string&, const std::string&)> noteListener_;
  std::string lastRefusal_;
  std::vector<std::string> notesTold_;
};

struct WizardEnd {
  bool succeeded = false;
  bool transferStarted = false;   // the program may have been sent to the PLC
  bool cancelled = false;         // the operator answered cancel (or input ended) at a prompt
  std::string portRefusal;        // NotingPortOpener::lastRefusal()
  std::string lastErrorBox;       // the first line of the last error or warning box
};

std::string WizardEndingLine(const SessionState& state, const WizardEnd& end);

// The lines, printed before the ending line, that say what became of the production record:
// the production records this run could not save, and the pending COD file of a run that
// did not make it the instrument's record. Empty when there is nothing to say.
std::vector<std::string> RecordLines(const SessionState& state);

// The last line of a verify: "Verify: identical ...", "Verify: per-unit values differ ...",
// "Verify: program differs ..." or "Verify: the PLC's program cannot be read ...".
std::string VerifyEndingLine(const VerifyResult& result);

// The last line of a restore: the heading of its result box, on one line.
std::string RestoreEndingLine(const RestoreResult& result);

std::string DownloadEndingLine(bool succeeded, const std::string& dataPath,
                               const std::string& portRefusal);

}  // namespace velunor::cli
