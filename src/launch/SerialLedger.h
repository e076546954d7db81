// src/launch/SerialLedger.h
//
// The serial numbers a production bench gives out, and the ledger that records each one.
// The ledger is an append-only text file in the root folder (serials.ledger), one event a
// line: "NUMBER<tab>EVENT<tab>UTC TIME<tab>PORT", EVENT one of taken, ok, failed, freed.
// Every operation locks the file (platform/LockedFile.h), reads it whole and appends its
// line, flushed to the disk before it returns; so two units, or two station processes, never
// take the same number, and a number whose "taken" line was returned is never given again
// after a crash. A line that does not parse (the torn last line of a crash) is skipped: its
// event never returned, so nobody used it.
//
// What a number is worth, by its last event: none or freed, it is free; ok, it belongs to an
// instrument for good; taken or failed, it is kept for that port, so the unit on that port
// takes it again on its retry (the one after a crash included) and nobody else gets it,
// until the operator frees it. Take gives the port its kept number first, else the first
// free number of the pool in the pool's order.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Platform.h"

namespace velunor {

inline constexpr const char* kSerialLedgerName = "serials.ledger";
inline constexpr std::int32_t kLowestAllottedSerial = 1;
inline constexpr std::int32_t kHighestAllottedSerial = 65535;

// "2345-2360" (or one number), else the path of a file with one number a line (blank lines
// and lines beginning with '#' skipped). False with the usage error when the text names no
// number, a number is outside 1..65535, a range runs backwards, or the file cannot be read.
bool ParseSerialSource(const std::string& text, std::vector<std::int32_t>& numbers,
                       std::string& error);

enum class LedgerEvent { Taken, Ok, Failed, Freed };
const char* LedgerEventWord(LedgerEvent event);

struct LedgerLine {
  std::int32_t number = 0;
  LedgerEvent event = LedgerEvent::Taken;
  std::string utcTime;   // "2026-12-30T16:50:01Z"
  std::string port;
};

// The lines of a ledger's text that parse, in order.
std::vector<LedgerLine> ParseLedger(const std::string& text);

class SerialLedger {
 public:
  SerialLedger(std::string path, std::vector<std::int32_t> pool, std::function<UtcTime()> utcNow);

  // The number for the unit on `port`, its "taken" line on the disk; nothing, with why in
  // `problem`, when the pool has no free number left or the ledger cannot be written.
  std::optional<std::int32_t> Take(const std::string& port, std::string& problem);
  // Appends an ok, failed or freed line for the number.
  bool Record(std::int32_t number, LedgerEvent event, const std::string& port,
              std::string& problem);

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::vector<std::int32_t> pool_;
  std::function<UtcTime()> utcNow_;
};

}  // namespace velunor
