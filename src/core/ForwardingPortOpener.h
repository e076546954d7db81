// src/core/ForwardingPortOpener.h
//
// A port opener that passes every call on to another it does not own: the base of the
// openers that wrap the system's to change what an opened port does (its waits, its record,
// its cut) or what is told of a refusal, while the port list and what the port page asks of
// a port stay the inner opener's (it may judge a port without opening it).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/SerialPort.h"

namespace velunor {

class ForwardingPortOpener : public PortOpener {
 public:
  explicit ForwardingPortOpener(PortOpener& inner) : inner_(inner) {}

  Opened<SerialPort> Open(const std::string& name) override { return inner_.Open(name); }
  std::vector<std::string> CandidatePorts() override { return inner_.CandidatePorts(); }
  bool Offerable(const std::string& name) override { return inner_.Offerable(name); }
  std::string NoPortsReason(const std::vector<std::string>& candidates) override {
    return inner_.NoPortsReason(candidates);
  }
  std::string Describe(const std::string& name) override { return inner_.Describe(name); }

 protected:
  PortOpener& inner() { return inner_; }

 private:
  PortOpener& inner_;
};

}  // namespace velunor
