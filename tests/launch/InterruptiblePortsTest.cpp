// The stop request's port opener asks nothing of the line on behalf of the port page and the
// port list: whether a port is offered, why none is and what is known of one are the inner
// opener's answers, given without opening a port.
#include <gtest/gtest.h>

#include "sim/SimClock.h"
#include "launch/InterruptibleLine.h"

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

}  // namespace
}  // namespace velunor
