// src/launch/SerialLedger.h
//
// The serial numbers a production bench gives out, and the ledger that records each one.
// The ledger is an append-only text file in the root folder (serials.ledger), one event a
// line: "NUMBER<tab>EVENT<tab>UTC TIME<tab>PORT<tab>NOTE", EVENT one of taken, used, ok,
// failed, freed (what each leaves a number as: launch/SerialStates.h). Every operation locks
// the file (platform/LockedFile.h), reads it whole and appends its line, flushed to the disk
// before it returns, and before the step it allows: a number is "taken" before its dialog
// shows it, "used" before the first byte of a program carrying it goes to the PLC. So two
// units, or two station processes, never take the same number, and a number that went to an
// instrument is never given again, whatever happened after (a failure, a signal, a crash).
// A line that does not parse (the torn last line of a crash) is skipped: its event never
// returned, so nothing it would have allowed was done.
//
// Take gives the port its kept number first (a number taken for it that nothing carrying was
// written with), else the first free number of the pool in the pool's order. The instrument
// now on the port has been identified by then: when it already carries its port's kept
// number, something of it was written after all, and the number is used; the unit takes a
// fresh one.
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
// The numbers of a list file's text, as above; `source` names the file in the error.
bool ParseSerialList(const std::string& fileText, const std::string& source,
                     std::vector<std::int32_t>& numbers, std::string& error);

enum class LedgerEvent { Taken, Used, Ok, Failed, Freed };
const char* LedgerEventWord(LedgerEvent event);

struct LedgerLine {
  std::int32_t number = 0;
  LedgerEvent event = LedgerEvent::Taken;
  std::string utcTime;   // "2026-12-30T16:50:01Z"
  std::string port;
  std::string note;      // why, where the event has a reason (a forced free); may be empty
  // A line of four fields, written before the ledger noted when a program went out: its
  // "taken" or "failed" does not tell whether the number reached an instrument.
  bool early = false;
};

// The lines of a ledger's text that parse, in order.
std::vector<LedgerLine> ParseLedger(const std::string& text);
// A line as the ledger holds it (tabs and line ends in its texts made spaces), with the line
// end; `before` is the text it follows, so a torn last line gets a line end first.
std::string LedgerLineText(const std::string& before, const LedgerLine& line);
std::string LedgerTimeText(const UtcTime& time);

class SerialLedger {
 public:
  SerialLedger(std::string path, std::vector<std::int32_t> pool, std::function<UtcTime()> utcNow);

  // The number for the unit on `port`, its "taken" line on the disk. `instrumentSerial` is
  // the serial number the instrument on the port carries now (0: none read). Nothing, with
  // why in `problem`, when the pool has no number left (the held ones named, with the
  // command that frees them) or the ledger cannot be written.
  std::optional<std::int32_t> Take(const std::string& port, std::int32_t instrumentSerial,
                                   std::string& problem);
  // Appends a line for the number: used (before its program goes out), ok, failed.
  bool Record(std::int32_t number, LedgerEvent event, const std::string& port,
              std::string& problem, const std::string& note = {});

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::vector<std::int32_t> pool_;
  std::function<UtcTime()> utcNow_;
};

}  // namespace velunor
