#include "update/IdentifyPlc.h"

#include <algorithm>
#include <span>

#include "core/PlcFamily.h"
#include "core/Session.h"
#include "log/EventLog.h"
#include "log/Format.h"
#include "log/LogKeys.h"
#include "plc/SerialLink.h"
#include "plc/TextCommands.h"

namespace velunor {

namespace {

constexpr std::uint32_t kBeforeSerialMs = 100;

void Progress(Session& session, const IdentifyRoad& road, int steps) {
  if (road.showProgress) LogEvent(session, EV_INFO, key::kProgress, kNoText, steps);
}

// The second greeting: the line drained of what waits, a break, CR twice.
bool GreetAgain(Session& session) {
  LinkFields& link = session.state.link;
  const std::size_t drain = std::min(kHostPlc.regreetDrainBytes, link.ReplyBuffer.size());
  PortRead(link.portHandle.get(), std::span<std::uint8_t>(link.ReplyBuffer.data(), drain));
  const LineBreak& pulse = kHostPlc.regreetBreak;
  BreakPulse(session, link.portHandle.get(), pulse.beforeMs, pulse.heldMs, pulse.afterMs);
  return GreetingTest(session);
}

}  // namespace

void ClearRunReadings(SessionState& state) {
  state.readings.errorCount = 0;
  state.readings.warningCount = 0;
  state.image.ChangeList.clear();
}

PlcIdentity IdentifyPlc(Session& session, const IdentifyRoad& road) {
  LinkFields& link = session.state.link;
  PlcIdentity identity;
  identity.port = link.portName;

  link.portHandle.reset();
  link.portHandle = PLCOpenComport(session, link.portName);
  if (!link.portHandle) return identity;
  // Nothing received before this road is ever judged as its replies.
  std::fill(link.ReplyBuffer.begin(), link.ReplyBuffer.end(), std::uint8_t{0});

  if (road.announce) LogEvent(session, EV_INFO, key::kMessage, "Detecting serial number...");
  SendCq(session, "Read E1");
  Progress(session, road, 2);
  if (!GreetingTest(session)) {
    identity.end = IdentifyEnd::Silent;
    return identity;
  }
  identity.answered = true;
  identity.end = IdentifyEnd::Greeted;
  if (!road.readSerial) return identity;

  if (road.betweenGreetings && !road.betweenGreetings()) {
    identity.end = IdentifyEnd::Stopped;
    return identity;
  }
  if (!GreetAgain(session) && !(road.goOnWhenSilentAgain && road.goOnWhenSilentAgain())) {
    identity.end = IdentifyEnd::SilentAgain;
    return identity;
  }

  session.clock.Sleep(kBeforeSerialMs);
  identity.serialNumber = ReadDM(session, kHostPlc.serialDm);
  identity.serialFrom = SerialSource::SerialWord;
  if (identity.serialNumber == 0) {
    identity.serialNumber = ReadDM(session, kHostPlc.oldSerialDm);
    identity.serialFrom = SerialSource::OldSerialWord;
    Progress(session, road, 2);
  }
  if (identity.serialNumber < 0) identity.serialFrom = SerialSource::None;
  LogEvent(session, EV_INFO, key::kMessage,
           Format("System with S/N: %i detected", identity.serialNumber));
  identity.end = IdentifyEnd::Identified;
  return identity;
}

}  // namespace velunor
