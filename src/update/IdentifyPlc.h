// src/update/IdentifyPlc.h
//
// The one way every road to the PLC begins: the run's port (state.link.portName) opened
// afresh, the reply buffer emptied, CQ and the CR greeting; then, where the road needs the
// instrument, the line drained, a break, the greeting again and the serial number from
// DM109, or from DM9 where DM109 holds 0. It returns what it met and shows no box of its
// own: each road says a missing port or a silent PLC in its words. Nothing in it writes to
// the PLC, so the PLC runs its old program on every exit. The port stays open.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace velunor {

struct Session;
struct SessionState;

// How far the identification came.
enum class IdentifyEnd {
  NoPort,       // the port did not open (the opening has said why)
  Silent,       // no answer to the first greeting
  Stopped,      // the road's step between the greetings ended it
  SilentAgain,  // no answer to the second greeting, and the road did not go on
  Greeted,      // answered the first greeting; the road asked no more
  Identified,   // answered, and its serial number read
};

// Where the serial number came from (the family's serial word, or its old one where that
// holds 0); none where it could not be read.
enum class SerialSource { None, SerialWord, OldSerialWord };

struct PlcIdentity {
  IdentifyEnd end = IdentifyEnd::NoPort;
  std::string port;
  bool answered = false;             // the PLC answered a greeting
  std::int32_t serialNumber = -1;    // -1 when it was not read
  SerialSource serialFrom = SerialSource::None;
};

// What a road asks of the identification.
struct IdentifyRoad {
  bool readSerial = true;       // false: greet once and stop (Greeted)
  bool announce = true;         // "Detecting serial number..." on the status line
  bool showProgress = false;    // the preparation's steps of the bar
  // Run after the first greeting, before the second; false ends the road (Stopped).
  std::function<bool()> betweenGreetings;
  // Asked when the second greeting has no answer; true goes on to the serial number.
  std::function<bool()> goOnWhenSilentAgain;
};

PlcIdentity IdentifyPlc(Session& session, const IdentifyRoad& road);

// What each road that speaks to the PLC begins with: no errors or warnings counted yet and
// an empty change list, so nothing an earlier run of the session left is this run's.
void ClearRunReadings(SessionState& state);

}  // namespace velunor
