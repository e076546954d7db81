// The one identify step every road begins with, on the simulated PLC: how far it comes,
// the serial number and the word it came from, and what it sent to get there.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PlcHarness.h"
#include "sim/SyntheticCod.h"
#include "update/IdentifyPlc.h"

namespace velunor::test {
namespace {

struct IdentifyCase {
  const char* name;
  std::function<void(PlcHarness&)> setUp;
  bool readSerial;
  // Between the greetings: nothing, go on, silence the PLC and go on, or end the road.
  enum { None, GoOn, Silence, End } between;
  bool goOnWhenSilentAgain;
  IdentifyEnd end;
  std::int32_t serial;
  SerialSource from;
  bool readsDm109;
  bool readsDm9;
};

const IdentifyCase kCases[] = {
    {"the port does not open", [](PlcHarness& p) { p.RefuseOpen("busy"); }, true,
     IdentifyCase::None, false, IdentifyEnd::NoPort, -1, SerialSource::None, false, false},
    {"a silent PLC", [](PlcHarness& p) { p.GoSilent(); }, true, IdentifyCase::None, false,
     IdentifyEnd::Silent, -1, SerialSource::None, false, false},
    {"a road that only greets", [](PlcHarness&) {}, false, IdentifyCase::GoOn, false,
     IdentifyEnd::Greeted, -1, SerialSource::None, false, false},
    {"DM109 holds the number", [](PlcHarness&) {}, true, IdentifyCase::GoOn, false,
     IdentifyEnd::Identified, 1234, SerialSource::SerialWord, true, false},
    {"DM109 holds 0: DM9 is read",
     [](PlcHarness& p) {
       p.peer.dm[109] = 0;
       p.peer.dm[9] = 4321;
     },
     true, IdentifyCase::None, false, IdentifyEnd::Identified, 4321, SerialSource::OldSerialWord,
     true, true},
    {"DM109 cannot be read: DM9 is not tried", [](PlcHarness& p) { p.peer.faults.dmError.insert(109); },
     true, IdentifyCase::None, false, IdentifyEnd::Identified, -1, SerialSource::None, true, false},
    {"the step between the greetings ends the road", [](PlcHarness&) {}, true, IdentifyCase::End,
     false, IdentifyEnd::Stopped, -1, SerialSource::None, false, false},
    {"silent at the second greeting", [](PlcHarness&) {}, true, IdentifyCase::Silence, false,
     IdentifyEnd::SilentAgain, -1, SerialSource::None, false, false},
    {"silent at the second greeting, and the road goes on", [](PlcHarness&) {}, true,
     IdentifyCase::Silence, true, IdentifyEnd::Identified, -1, SerialSource::None, true, false},
};

// An instrument whose program loads serial number 1234.
void LoadInstrument(PlcHarness& plc) {
  SyntheticCod cod;
  cod.serial = 1234;
  plc.LoadProgram(cod.Build());
}

bool Sent(const PlcHarness& plc, const std::string& command) {
  for (const auto& w : plc.Writes()) {
    if (std::string(w.begin(), w.end()) == command) return true;
  }
  return false;
}

TEST(IdentifyPlc, HowFarItComesAndWhatItFinds) {
  for (const IdentifyCase& c : kCases) {
    SCOPED_TRACE(c.name);
    PlcHarness plc;
    LoadInstrument(plc);
    c.setUp(plc);
    IdentifyRoad road;
    road.readSerial = c.readSerial;
    int betweenCalls = 0;
    if (c.between != IdentifyCase::None) {
      road.betweenGreetings = [&] {
        ++betweenCalls;
        if (c.between == IdentifyCase::Silence) plc.GoSilent();
        return c.between != IdentifyCase::End;
      };
    }
    int askedWhenSilent = 0;
    road.goOnWhenSilentAgain = [&] {
      ++askedWhenSilent;
      return c.goOnWhenSilentAgain;
    };

    const PlcIdentity identity = IdentifyPlc(plc.session(), road);

    EXPECT_EQ(identity.end, c.end);
    EXPECT_EQ(identity.port, PlcHarness::kPortName);
    EXPECT_EQ(identity.serialNumber, c.serial);
    EXPECT_EQ(identity.serialFrom, c.from);
    const bool answered = c.end != IdentifyEnd::NoPort && c.end != IdentifyEnd::Silent;
    EXPECT_EQ(identity.answered, answered);
    const bool reachedBetween = answered && c.readSerial && c.between != IdentifyCase::None;
    EXPECT_EQ(betweenCalls, reachedBetween ? 1 : 0);
    EXPECT_EQ(askedWhenSilent, c.between == IdentifyCase::Silence ? 1 : 0);
    EXPECT_EQ(Sent(plc, "RD DM109\r"), c.readsDm109);
    EXPECT_EQ(Sent(plc, "RD DM9\r"), c.readsDm9);
    // The port stays open on every exit but the one where it never opened.
    EXPECT_EQ(plc.state().link.portHandle != nullptr, c.end != IdentifyEnd::NoPort);
    // Nothing in it writes to the PLC: no block command goes out.
    EXPECT_TRUE(plc.PacketsSent().empty());
  }
}

// The greeting is the same on every road: CQ first, then CR twice; a road that reads the
// serial number drains the line and holds a break of 500 ms before its second greeting.
TEST(IdentifyPlc, GreetingsOnTheLine) {
  const struct {
    const char* name;
    bool readSerial;
    std::vector<std::string> line;
  } kRoads[] = {
      {"greet only", false, {"CQ\r", "CR\r", "CR\r"}},
      {"greet and read the serial number", true,
       {"CQ\r", "CR\r", "CR\r", "break 500 ms", "CR\r", "CR\r", "RD DM109\r", "RD DM109\r"}},
  };
  for (const auto& road : kRoads) {
    SCOPED_TRACE(road.name);
    PlcHarness plc;
    LoadInstrument(plc);
    IdentifyRoad identify;
    identify.readSerial = road.readSerial;
    IdentifyPlc(plc.session(), identify);
    std::vector<std::string> line;
    std::uint64_t breakOn = 0;
    for (const WireEvent& e : plc.wire) {
      if (e.kind == WireEvent::Write) line.emplace_back(e.bytes.begin(), e.bytes.end());
      if (e.kind == WireEvent::BreakOn) breakOn = e.atMs;
      if (e.kind == WireEvent::BreakOff) line.push_back("break " + std::to_string(e.atMs - breakOn) + " ms");
    }
    EXPECT_EQ(line, road.line);
  }
}

}  // namespace
}  // namespace velunor::test
