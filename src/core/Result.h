// src/core/Result.h
//
// What an operation the system may refuse gives back, saying which it was: done, with a
// note that may be empty (something the system did not take and that is tolerated, for the
// log), or refused, with its reason (worded for the operator, the system's text included).
// A done result never holds a reason nor a refusal a note, so a caller cannot take one for
// the other. Opened<T> is the same for an operation that makes something (a port opened, a
// file locked): the thing when done, nothing when refused.
#pragma once

#include <memory>
#include <string>
#include <utility>

namespace velunor {

class Result {
 public:
  static Result Done(std::string note = {}) { return Result(true, std::move(note)); }
  static Result Refused(std::string reason) { return Result(false, std::move(reason)); }

  bool done() const { return done_; }
  explicit operator bool() const { return done_; }
  // The refusal's reason; empty when done.
  const std::string& reason() const { return done_ ? empty_ : text_; }
  // The note of a done result; empty when refused.
  const std::string& note() const { return done_ ? text_ : empty_; }

 private:
  Result(bool done, std::string text) : done_(done), text_(std::move(text)) {}
  bool done_;
  std::string text_;
  std::string empty_;
};

template <class T>
class Opened {
 public:
  static Opened Done(std::unique_ptr<T> thing, std::string note = {}) {
    return Opened(std::move(thing), Result::Done(std::move(note)));
  }
  static Opened Refused(std::string reason) { return Opened(nullptr, Result::Refused(std::move(reason))); }
  // The same refusal, or the same note, for another thing (an opener that wraps what
  // another opened).
  static Opened Of(std::unique_ptr<T> thing, Result result) {
    return Opened(std::move(thing), std::move(result));
  }

  explicit operator bool() const { return thing_ != nullptr; }
  T* get() const { return thing_.get(); }
  T* operator->() const { return thing_.get(); }
  // The thing, handed over; null when refused.
  std::unique_ptr<T> Take() { return std::move(thing_); }

  const Result& result() const { return result_; }
  const std::string& reason() const { return result_.reason(); }
  const std::string& note() const { return result_.note(); }

 private:
  Opened(std::unique_ptr<T> thing, Result result)
      : thing_(std::move(thing)), result_(std::move(result)) {}
  std::unique_ptr<T> thing_;
  Result result_;
};

}  // namespace velunor
