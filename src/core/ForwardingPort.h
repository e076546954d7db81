// src/core/ForwardingPort.h
//
// A serial port that owns another and passes every call on to it: the base of the ports
// that wrap the line to change one thing (its pace, its waits) and leave the rest alone.
#pragma once

#include <memory>
#include <utility>

#include "core/SerialPort.h"

namespace velunor {

class ForwardingPort : public SerialPort {
 public:
  explicit ForwardingPort(std::unique_ptr<SerialPort> inner) : inner_(std::move(inner)) {}

  void Write(std::span<const std::uint8_t> bytes) override { inner_->Write(bytes); }
  std::size_t Read(std::span<std::uint8_t> into) override { return inner_->Read(into); }
  std::size_t BytesWaiting() override { return inner_->BytesWaiting(); }
  bool WaitReadable(std::uint32_t timeoutMs) override { return inner_->WaitReadable(timeoutMs); }
  void Purge(unsigned what) override { inner_->Purge(what); }
  void SetBreak(bool on) override { inner_->SetBreak(on); }
  unsigned TakeLineFaults() override { return inner_->TakeLineFaults(); }
  bool Vanished() override { return inner_->Vanished(); }

 protected:
  SerialPort& inner() { return *inner_; }

 private:
  std::unique_ptr<SerialPort> inner_;
};

}  // namespace velunor
