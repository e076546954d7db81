/*
 * Turns a recorded serial capture into exchanges, each the host's bytes followed by the PLC's
 * answers with their delays, and plays the PLC's side back to a host. ParseCapture builds the list
 * the constructor takes. Receive checks the host's bytes against the current exchange, and a
 * complete match lets Schedule queue the answers that TakeDelivered later hands out. The first
 * byte that differs ends the replay for good: Depart reports it and empties the queue.
 */
#include "sim/CaptureReplay.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>
#include <utility>

namespace velunor {

namespace {

constexpr std::size_t kShownBytes = 12;

std::string Hex(std::span<const std::uint8_t> bytes) {
  std::string text;
  char digits[4];
  for (const std::uint8_t byte : bytes) {
    std::snprintf(digits, sizeof digits, "%02X", byte);
    if (!text.empty()) text += ' ';
    text += digits;
  }
  return text.empty() ? "(nothing)" : text;
}

bool ParseHex(std::istringstream& in, std::vector<std::uint8_t>& bytes) {
  for (std::string byte; in >> byte;) {
    // The check for exactly two hex digits keeps std::stoi from throwing and the value within one
    // byte.
    if (byte.size() != 2 || !std::isxdigit(static_cast<unsigned char>(byte[0])) ||
        !std::isxdigit(static_cast<unsigned char>(byte[1]))) {
      return false;
    }
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(byte, nullptr, 16)));
  }
  return true;
}

}  // namespace

// On false, `exchanges` still holds what was parsed before the bad line. Blank and comment lines
// count towards the line number in `error`.
bool ParseCapture(const std::string& text, std::vector<CapturedExchange>& exchanges,
                  std::string& error) {
  exchanges.clear();
  std::istringstream lines(text);
  int number = 0;
  bool sawPlcBytes = true;   // so that the first host bytes open an exchange
  std::uint32_t notBeforeMs = 0;   // capture time the PLC's next bytes cannot precede
  bool lookedSince = true;          // the host found the line empty since the last chunk
  for (std::string line; std::getline(lines, line);) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    std::uint32_t ms = 0;
    std::string event;
    if (!(in >> ms >> event)) {
      error = "line " + std::to_string(number) + ": not a capture event";
      return false;
    }
    if (event == "timeout" || event == "empty") {
      // The line was still empty at `ms`, so the next PLC bytes came at least 1 ms later.
      notBeforeMs = std::max(notBeforeMs, ms + 1);
      lookedSince = true;
      continue;
    }
    if (event != "tx" && event != "rx") continue;   // port operations are not replayed
    std::vector<std::uint8_t> bytes;
    if (!ParseHex(in, bytes)) {
      error = "line " + std::to_string(number) + ": bad byte";
      return false;
    }
    if (bytes.empty()) continue;   // an event that carried no byte changes nothing
    if (event == "tx") {
      // Host writes with no PLC bytes between them join into one exchange; a write after PLC bytes
      // opens the next.
      if (sawPlcBytes || exchanges.empty()) {
        exchanges.push_back({});
        exchanges.back().firstHostMs = ms;
        sawPlcBytes = false;
      }
      CapturedExchange& exchange = exchanges.back();
      exchange.lastHostMs = ms;
      exchange.host.insert(exchange.host.end(), bytes.begin(), bytes.end());
      notBeforeMs = ms;
      lookedSince = true;
    } else {
      if (exchanges.empty()) exchanges.push_back({});   // the PLC spoke first
      CapturedExchange& exchange = exchanges.back();
      const std::uint32_t early = ms > kEarlyMs ? ms - kEarlyMs : 0;
      // Chunks with no empty look between them may have arrived together, so they share one send
      // time. With tx at 100, empty at 120, rx at 121 and rx at 125, both chunks get sendMs 121
      // and a delay of 21 ms after the host's last write.
      const bool together = !lookedSince && !exchange.plc.empty();
      const std::uint32_t sendMs =
          together ? notBeforeMs : std::max({early, notBeforeMs, exchange.lastHostMs});
      lookedSince = false;
      exchange.plc.push_back({sendMs - exchange.lastHostMs, bytes});
      notBeforeMs = sendMs;
      sawPlcBytes = true;
    }
  }
  return true;
}

CaptureReplay::CaptureReplay(std::vector<CapturedExchange> exchanges)
    : exchanges_(std::move(exchanges)) {
  // Bytes the PLC sent before the host's first write go out from the start.
  while (current_ < exchanges_.size() && exchanges_[current_].host.empty()) Schedule(current_++, 0);
}

void CaptureReplay::Schedule(std::size_t exchange, std::uint64_t fromUs) {
  for (const auto& chunk : exchanges_[exchange].plc) {
    pending_.push_back({fromUs + static_cast<std::uint64_t>(chunk.afterMs) * 1000, chunk.bytes});
  }
  // The sort must be stable: chunks with the same send time have to keep their captured order.
  // TakeDelivered and NextDeliveryTime rely on the earliest being in front.
  std::stable_sort(pending_.begin(), pending_.end(),
                   [](const Delivery& a, const Delivery& b) { return a.atUs < b.atUs; });
}

void CaptureReplay::Receive(std::uint64_t atUs, std::span<const std::uint8_t> bytes) {
  for (std::size_t k = 0; k < bytes.size() && !departed_; ++k) {
    // Indexing `host` is in range because exchanges without host bytes are skipped, here and in
    // the constructor, and `matched_` returns to 0 when one is complete.
    if (current_ >= exchanges_.size() || bytes[k] != exchanges_[current_].host[matched_]) {
      Depart(atUs, bytes.subspan(k));
      return;
    }
    if (++matched_ == exchanges_[current_].host.size()) {
      // Delays count from the arrival of the exchange's last host byte, not from its captured
      // time.
      Schedule(current_, atUs);
      ++current_;
      matched_ = 0;
      // An exchange without host bytes awaits nothing: its PLC bytes follow at once.
      while (current_ < exchanges_.size() && exchanges_[current_].host.empty()) {
        Schedule(current_++, atUs);
      }
    }
  }
}

void CaptureReplay::Depart(std::uint64_t atUs, std::span<const std::uint8_t> rest) {
  departed_ = true;
  pending_.clear();
  std::string line = "replay: departure at " + std::to_string(atUs / 1000) + " ms";
  if (current_ >= exchanges_.size()) {
    line += ", after the last of " + std::to_string(exchanges_.size()) +
            " exchanges: expected nothing, received " +
            Hex(rest.first(std::min(rest.size(), kShownBytes)));
    Report(line);
    return;
  }
  const CapturedExchange& exchange = exchanges_[current_];
  const std::span<const std::uint8_t> expected(exchange.host);
  // Up to six matched bytes lead into the difference. With 10 matched, both dumps start at index
  // 4, and the received one repeats those six from the capture before adding the new bytes.
  const std::size_t from = matched_ > kShownBytes / 2 ? matched_ - kShownBytes / 2 : 0;
  const std::size_t shown = std::min(expected.size() - from, kShownBytes);
  std::vector<std::uint8_t> received(expected.begin() + static_cast<std::ptrdiff_t>(from),
                                     expected.begin() + static_cast<std::ptrdiff_t>(matched_));
  received.insert(received.end(), rest.begin(),
                  rest.begin() + static_cast<std::ptrdiff_t>(std::min(rest.size(), shown)));
  line += " (capture " + std::to_string(exchange.firstHostMs) + " ms), exchange " +
          std::to_string(current_ + 1) + ", byte " + std::to_string(matched_ + 1) +
          ": expected " + Hex(expected.subspan(from, shown)) + ", received " + Hex(received);
  Report(line);
}

void CaptureReplay::Report(const std::string& line) {
  if (onReport) onReport(line);
}

bool CaptureReplay::NextDeliveryTime(std::uint64_t& atUs) const {
  if (pending_.empty()) return false;
  atUs = pending_.front().atUs;
  return true;
}

std::vector<std::uint8_t> CaptureReplay::TakeDelivered(std::uint64_t nowUs) {
  std::vector<std::uint8_t> due;
  std::size_t taken = 0;
  while (taken < pending_.size() && pending_[taken].atUs <= nowUs) {
    due.insert(due.end(), pending_[taken].bytes.begin(), pending_[taken].bytes.end());
    ++taken;
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(taken));
  // The end is reported once, when every exchange has matched and the last answer has been taken,
  // never after a departure.
  if (!departed_ && !endReported_ && current_ >= exchanges_.size() && pending_.empty()) {
    endReported_ = true;
    Report("replay: end of capture after " + std::to_string(exchanges_.size()) + " exchanges");
  }
  return due;
}

}  // namespace velunor
