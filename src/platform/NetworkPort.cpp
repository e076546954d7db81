#include "platform/NetworkPort.h"

#include <algorithm>

namespace velunor {

using namespace telnet;

namespace {

constexpr std::uint32_t kLineBaud = 9600;
constexpr std::uint8_t kLineDataSize = 8;
constexpr std::uint8_t kLineStopSize = 1;
// The data bytes that were already on their way when a receive purge was answered are
// dropped for at most this long.
constexpr auto kPurgeDropLimit = std::chrono::milliseconds(1000);
constexpr std::uint32_t kPurgeAnswerMs = 1000;

bool OptionWeTake(std::uint8_t option) {
  return option == kBinary || option == kSuppressGoAhead || option == kComPortOption;
}

std::string ValueText(const std::vector<std::uint8_t>& value) {
  if (value.empty()) return "nothing";
  std::uint32_t number = 0;
  for (std::uint8_t byte : value) number = (number << 8) | byte;
  return std::to_string(number);
}

}  // namespace

NetworkPort::NetworkPort(std::unique_ptr<TcpSocket> socket, NetworkPortKind kind)
    : socket_(std::move(socket)), telnet_(kind == NetworkPortKind::Rfc2217) {}

std::optional<std::vector<std::uint8_t>>& NetworkPort::Answer(std::uint8_t subcommand) {
  return answers_[subcommand % answers_.size()];
}

void NetworkPort::SendControl(const std::vector<std::uint8_t>& bytes) {
  if (gone_) return;
  if (!socket_->Send(bytes)) gone_ = true;
}

template <typename Done>
bool NetworkPort::AwaitUntil(std::uint32_t timeoutMs, Done done) {
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    Pump();
    if (done()) return true;
    if (gone_) return false;
    const auto now = SteadyClock::now();
    if (now >= deadline) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    socket_->WaitReadable(static_cast<std::uint32_t>(std::max<long long>(1, left.count())));
  }
}

Result NetworkPort::Negotiate(std::uint32_t timeoutMs) {
  if (!telnet_) return Result::Done();
  std::vector<std::uint8_t> offer;
  for (const auto& [verb, option] : {std::pair{kWill, kComPortOption}, {kWill, kBinary},
                                     {kDo, kBinary}, {kWill, kSuppressGoAhead},
                                     {kDo, kSuppressGoAhead}}) {
    (verb == kWill ? willSent_ : doSent_)[option] = true;
    const std::vector<std::uint8_t> bytes = TelnetNegotiation(verb, option);
    offer.insert(offer.end(), bytes.begin(), bytes.end());
  }
  SendControl(offer);
  AwaitUntil(timeoutMs, [this] { return comPortAccepted_ || comPortRefused_; });
  if (gone_) {
    return Result::Refused("the server closed the connection");
  }
  if (!comPortAccepted_) {
    return Result::Refused(
        std::string(comPortRefused_ ? "the server refuses" : "the server does not take up") +
        " the RFC 2217 COM port control - a raw TCP server is opened as socket://");
  }

  struct Setting {
    std::uint8_t subcommand;
    std::vector<std::uint8_t> value;
    const char* what;
  };
  const Setting settings[] = {
      {kSetBaudRate,
       {static_cast<std::uint8_t>(kLineBaud >> 24), static_cast<std::uint8_t>(kLineBaud >> 16),
        static_cast<std::uint8_t>(kLineBaud >> 8), static_cast<std::uint8_t>(kLineBaud)},
       "9600 baud"},
      {kSetDataSize, {kLineDataSize}, "8 data bits"},
      {kSetParity, {kParityEven}, "even parity"},
      {kSetStopSize, {kLineStopSize}, "1 stop bit"},
  };
  for (const Setting& setting : settings) {
    Answer(setting.subcommand).reset();
    SendControl(TelnetComPortCommand(setting.subcommand, setting.value));
  }
  // One wait for all four answers: a server that answers none costs it once.
  AwaitUntil(timeoutMs, [&] {
    return std::all_of(std::begin(settings), std::end(settings),
                       [&](const Setting& setting) { return Answer(setting.subcommand).has_value(); });
  });
  std::vector<std::string> unconfirmed;
  for (const Setting& setting : settings) {
    const auto& answer = Answer(setting.subcommand);
    if (!answer) {
      unconfirmed.push_back(std::string(setting.what) + " (no answer)");
    } else if (*answer != setting.value) {
      unconfirmed.push_back(std::string(setting.what) + " (answered " + ValueText(*answer) + ")");
    }
  }
  if (gone_) {
    return Result::Refused("the server closed the connection");
  }
  std::string note;
  for (const std::string& item : unconfirmed) {
    note += (note.empty() ? "the device server did not confirm " : ", ") + item;
  }

  // What came before the purge's answer is old; what comes after it is the line's.
  auto& purged = Answer(kPurgeData);
  purged.reset();
  pending_.clear();
  dropUntilPurgeAnswer_ = true;
  purgeSent_ = SteadyClock::now();
  SendControl(TelnetComPortCommand(kPurgeData, std::vector<std::uint8_t>{kPurgeBothBuffers}));
  purgeAnswered_ = AwaitUntil(kPurgeAnswerMs, [&purged] { return purged.has_value(); });
  if (!purgeAnswered_) {
    dropUntilPurgeAnswer_ = false;
    pending_.clear();
    note += std::string(note.empty() ? "" : "; ") +
            "the device server does not answer PURGE-DATA; purges are sent unconfirmed";
  }
  // A server gone during the purge's wait leaves nothing to say beyond the port being gone.
  return gone_ ? Result::Refused("") : Result::Done(note);
}

void NetworkPort::Pump() {
  if (gone_) return;
  std::uint8_t raw[4096];
  const auto now = SteadyClock::now();
  if (dropUntilPurgeAnswer_ && now - purgeSent_ > kPurgeDropLimit) dropUntilPurgeAnswer_ = false;
  for (;;) {
    bool closed = false;
    const std::size_t count = socket_->Receive(raw, closed);
    if (closed) gone_ = true;
    if (count == 0) return;
    if (!telnet_) {
      pending_.insert(pending_.end(), raw, raw + count);
      continue;
    }
    TelnetCommand command;
    for (std::size_t k = 0; k < count; ++k) {
      switch (decoder_.Step(raw[k], command)) {
        case TelnetStep::Data:
          if (!dropUntilPurgeAnswer_) pending_.push_back(raw[k]);
          break;
        case TelnetStep::Command:
          Handle(command);
          break;
        case TelnetStep::Consumed:
          break;
      }
    }
    if (gone_) return;
  }
}

void NetworkPort::Handle(const TelnetCommand& command) {
  const std::uint8_t option = command.option;
  if (command.subnegotiation) {
    if (option == kComPortOption) HandleComPort(command.payload);
    return;
  }
  switch (command.verb) {
    case kDo:
      if (!OptionWeTake(option)) {
        SendControl(TelnetNegotiation(kWont, option));
        break;
      }
      if (option == kComPortOption) comPortAccepted_ = true;
      if (!willSent_[option]) {
        willSent_[option] = true;
        SendControl(TelnetNegotiation(kWill, option));
      }
      break;
    case kDont:
      if (option == kComPortOption) comPortRefused_ = true;
      if (willSent_[option]) {
        willSent_[option] = false;
        SendControl(TelnetNegotiation(kWont, option));
      }
      break;
    case kWill:
      if (!OptionWeTake(option)) {
        SendControl(TelnetNegotiation(kDont, option));
        break;
      }
      if (!doSent_[option]) {
        doSent_[option] = true;
        SendControl(TelnetNegotiation(kDo, option));
      }
      break;
    case kWont:
      if (doSent_[option]) {
        doSent_[option] = false;
        SendControl(TelnetNegotiation(kDont, option));
      }
      break;
    default:
      break;
  }
}

void NetworkPort::HandleComPort(const std::vector<std::uint8_t>& payload) {
  if (payload.empty() || payload[0] < kServerOffset) return;
  const std::uint8_t subcommand = static_cast<std::uint8_t>(payload[0] - kServerOffset);
  const std::vector<std::uint8_t> value(payload.begin() + 1, payload.end());
  if (subcommand == kNotifyLineState) {
    const std::uint8_t state = value.empty() ? 0 : value[0];
    if ((state & kLineParityError) != 0) faults_ |= kParityError;
    if ((state & kLineFramingError) != 0) faults_ |= kFramingError;
    if ((state & kLineOverrun) != 0) faults_ |= kReceiveOverrun;
    return;
  }
  if (subcommand == kNotifyModemState) return;
  if (subcommand == kPurgeData) dropUntilPurgeAnswer_ = false;
  if (subcommand < answers_.size()) Answer(subcommand) = value;
}

void NetworkPort::Write(std::span<const std::uint8_t> bytes) {
  if (gone_ || bytes.empty()) return;
  const bool sent = telnet_ ? socket_->Send(TelnetEscapeData(bytes)) : socket_->Send(bytes);
  if (!sent) gone_ = true;
}

std::size_t NetworkPort::Read(std::span<std::uint8_t> into) {
  Pump();
  const std::size_t count = std::min(into.size(), pending_.size());
  std::copy_n(pending_.begin(), count, into.begin());
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(count));
  return count;
}

std::size_t NetworkPort::BytesWaiting() {
  Pump();
  return pending_.size();
}

bool NetworkPort::WaitReadable(std::uint32_t timeoutMs) {
  return AwaitUntil(timeoutMs, [this] { return !pending_.empty(); });
}

void NetworkPort::Purge(unsigned what) {
  Pump();
  const bool receive = (what & kPurgeReceive) != 0;
  const bool transmit = (what & (kPurgeTransmit | kAbortTransmit)) != 0;
  if (receive) pending_.clear();
  if (!telnet_ || (!receive && !transmit)) return;
  const std::uint8_t buffers = receive && transmit ? kPurgeBothBuffers
                               : receive           ? kPurgeReceiveBuffer
                                                   : kPurgeTransmitBuffer;
  SendControl(TelnetComPortCommand(kPurgeData, std::vector<std::uint8_t>{buffers}));
  if (receive && purgeAnswered_) {
    dropUntilPurgeAnswer_ = true;
    purgeSent_ = SteadyClock::now();
  }
}

void NetworkPort::SetBreak(bool on) {
  if (!telnet_) return;
  SendControl(TelnetComPortCommand(kSetControl, std::vector<std::uint8_t>{on ? kBreakOn : kBreakOff}));
}

unsigned NetworkPort::TakeLineFaults() {
  Pump();
  const unsigned faults = faults_;
  faults_ = 0;
  return faults;
}

}  // namespace velunor
