// src/launch/SerialStates.h
//
// What each number of the serial ledger is, read from its lines in order:
//   never given  no line names it;
//   kept         taken for a port, and nothing carrying it was written since: only that
//                port's unit takes it again (on its retry), until the operator frees it;
//   used         a program carrying it began to go to an instrument ("used", "ok"): it is
//                never given out again, and frees only by force, with a reason;
//   free         freed: the pool's again.
// A "taken" or "failed" line of an early ledger, which did not yet note when a program went
// out, may stand for a number that reached an instrument, so it counts as used.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "launch/SerialLedger.h"

namespace velunor {

enum class SerialState { NeverGiven, Kept, Used, Free };
const char* SerialStateWord(SerialState state);   // "never given out", "kept", "used", "free"

struct SerialStanding {
  std::int32_t number = 0;
  SerialState state = SerialState::NeverGiven;
  std::string port;      // the port of the line that made it so
  std::string utcTime;   // and its time
  std::string note;
};

// Every number the lines name, with what it is after the last of them.
std::map<std::int32_t, SerialStanding> SerialStandings(const std::vector<LedgerLine>& lines);
// The number's standing in `standings`; never given when it is not there.
SerialStanding StandingOf(const std::map<std::int32_t, SerialStanding>& standings, std::int32_t number);

// "is used: a program carrying it went to the instrument on /dev/ttyUSB0 (2027-01-04T08:00:00Z)".
std::string StateText(const SerialStanding& standing);
// The same after the number: "2401 is used: ...".
std::string StandingText(const SerialStanding& standing);

// The numbers kept for a port, in the ledger's order of numbers.
std::vector<SerialStanding> KeptNumbers(const std::map<std::int32_t, SerialStanding>& standings);

// "2405 kept for /dev/ttyUSB3 since ...; 2406 kept for ..." and the command that frees one.
std::string HeldNumbersText(const std::vector<SerialStanding>& kept);

}  // namespace velunor
