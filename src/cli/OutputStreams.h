// src/cli/OutputStreams.h
//
// Where each kind of line the terminal program prints goes, so that a script finds what it
// looks for where it looks: what the run did and its results on the text stream (standard
// output), every failure's reason, every warning and a failing run's last line on the error
// stream (standard error). -q leaves the errors and the run's last line, -qq the errors
// alone. A question that standard input must answer is always shown, with the box it
// belongs to: a prompt nobody sees cannot be answered.
#pragma once

#include <iosfwd>

namespace velunor::cli {

enum class Quietness {
  Normal,
  VerdictAndErrors,   // -q
  ErrorsOnly,         // -qq
};

enum class LineKind {
  Text,             // a heading, a status line, a step, an information box
  Result,           // a road's report (what a verify found, a restore's comparison)
  Question,         // a question asked on standard input, and the box or page it belongs to
  Error,            // a failure's reason, a warning, a file that could not be saved
  Verdict,          // the last line of a run that succeeded
  FailureVerdict,   // the last line of a run that did not
};

enum class LineTarget { None, Texts, Errors };

// Where a line of this kind goes at this quietness; None: it is not shown.
LineTarget TargetOf(LineKind kind, Quietness quietness);

// The two streams and the quietness of one run of the program.
class OutputStreams {
 public:
  OutputStreams(std::ostream& texts, std::ostream& errors, Quietness quietness)
      : texts_(&texts), errors_(&errors), quietness_(quietness) {}

  // The stream a line of this kind goes to; nullptr when it is not shown.
  std::ostream* For(LineKind kind) const;

  std::ostream& texts() const { return *texts_; }
  std::ostream& errors() const { return *errors_; }
  Quietness quietness() const { return quietness_; }

 private:
  std::ostream* texts_;
  std::ostream* errors_;
  Quietness quietness_;
};

}  // namespace velunor::cli
