// The stop request's port opener asks nothing of the line on behalf of the port page and the
// port list: whether a port is offered, why none is and what is known of one are the inner
// opener's answers, given without opening a port. The cut clock lets waits pass at once for
// the line's time-outs, but what a run records of its time is the time that really passed.
#include <gtest/gtest.h>

#include <csignal>

#include "MiniJson.h"
#include "TestSession.h"
#include "app/PumpingWaits.h"
#include "app/RunRecord.h"
#include "launch/InterruptibleLine.h"
#include "log/EventLog.h"
#include "sim/SimClock.h"

namespace velunor {
namespace {

class KnowingOpener final : public PortOpener {
 public:
  Opened<SerialPort> Open(const std::string&) override {
    ++opens;
    return Opened<SerialPort>::Refused("busy");
  }
  std::vector<std::string> CandidatePorts() override { return {"/dev/ttyUSB0", "/dev/ttyUSB1"}; }
  bool Offerable(const std::string& name) override { return name == "/dev/ttyUSB1"; }
  std::string NoPortsReason(const std::vector<std::string>&) override { return "no permission"; }
  std::string Describe(const std::string& name) override { return "by-id usb-Bench_" + name.substr(5); }
  int opens = 0;
};

TEST(InterruptiblePorts, ThePortPagesQuestionsAreTheInnerOpenersAndOpenNothing) {
  KnowingOpener inner;
  SimClock clock{5000};
  NoStopRequest stop;
  InterruptiblePortOpener ports(inner, clock, stop);
  EXPECT_EQ(ports.CandidatePorts(), inner.CandidatePorts());
  EXPECT_FALSE(ports.Offerable("/dev/ttyUSB0"));
  EXPECT_TRUE(ports.Offerable("/dev/ttyUSB1"));
  EXPECT_EQ(ports.NoPortsReason(ports.CandidatePorts()), "no permission");
  EXPECT_EQ(ports.Describe("/dev/ttyUSB1"), "by-id usb-Bench_ttyUSB1");
  EXPECT_EQ(inner.opens, 0);
}

class LaterSignal final : public StopRequest {
 public:
  int Signal() const override { return signal; }
  int signal = 0;
};

// 2 s of the run really pass, then the signal; 9 s of waits after it pass at once. The record
// says 2 s, the log's stamps no later than that, however the clocks are stacked.
TEST(InterruptiblePorts, ARunCutShortRecordsTheTimeThatReallyPassed) {
  for (const bool pumping : {false, true}) {
    SCOPED_TRACE(pumping ? "under a desktop's pumping clock" : "the cut clock alone");
    test::TestSession t;
    LaterSignal stop;
    InterruptibleClock cut(t.clock, stop);
    PumpingClock pumped(cut, [] {});
    Clock& clock = pumping ? static_cast<Clock&>(pumped) : cut;
    Session session(clock, t.settings, t.ports, t.files, t.session.platform);
    session.AttachStopRequest(stop);
    session.state.options.logToFile = true;
    BeginRun(session);
    const std::uint32_t began = clock.WallTickCount();
    clock.Sleep(2000);
    stop.signal = SIGTERM;
    for (int k = 0; k < 9; ++k) clock.Sleep(1000);
    EXPECT_EQ(clock.TickCount() - began, 11000u);   // the line's time-outs still run out
    EXPECT_EQ(clock.WallTickCount() - began, 2000u);
    FinishRun(session, {kRunUpdate, "Update is not complete!", "", false});
    const auto record = test::ParseJson(session.state.record.runRecord);
    ASSERT_TRUE(record);
    EXPECT_EQ((*record)["durationMs"].number, 2000);
    CloseLogFile(session);
    // "W <tick> Interrupted ...": the stamp of the line that says so.
    const std::string log = test::ReadFileBytes(session.RootFile(session.state.report.logFileName));
    const auto at = log.find(" Interrupted");
    ASSERT_NE(at, std::string::npos) << log;
    const auto stampAt = log.rfind(' ', at - 1) + 1;
    EXPECT_EQ(std::stoul(log.substr(stampAt, at - stampAt)), static_cast<unsigned long>(began + 2000)) << log;
  }
}

}  // namespace
}  // namespace velunor
