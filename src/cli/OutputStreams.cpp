#include "cli/OutputStreams.h"

#include <ostream>

namespace velunor::cli {

LineTarget TargetOf(LineKind kind, Quietness quietness) {
  switch (kind) {
    case LineKind::Text:
    case LineKind::Result:
      return quietness == Quietness::Normal ? LineTarget::Texts : LineTarget::None;
    case LineKind::Question: return LineTarget::Texts;
    case LineKind::Verdict:
      return quietness == Quietness::ErrorsOnly ? LineTarget::None : LineTarget::Texts;
    case LineKind::Error:
    case LineKind::FailureVerdict: return LineTarget::Errors;
  }
  return LineTarget::None;
}

std::ostream* OutputStreams::For(LineKind kind) const {
  switch (TargetOf(kind, quietness_)) {
    case LineTarget::Texts: return texts_;
    case LineTarget::Errors: return errors_;
    case LineTarget::None: break;
  }
  return nullptr;
}

}  // namespace velunor::cli
