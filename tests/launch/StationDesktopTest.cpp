// A station unit's desktop answering the serial number dialog: the number the batch gave is
// taken once; should the dialog open again (the number not confirmed for the instrument),
// it is cancelled and the unit's problem names that number, though the dialog shows none.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "TestSession.h"
#include "app/SerialDialog.h"
#include "core/DialogTemplates.h"
#include "launch/StationDesktop.h"

namespace velunor {
namespace {

TEST(StationDesktop, ASerialNumberNotConfirmedIsNamed) {
  test::TestSession t;
  StationAnswers answers;
  StationDesktopHooks hooks;
  hooks.allotSerial = [](std::string&) -> std::optional<std::string> { return "7001"; };
  StationDesktop desktop(answers, hooks);

  SerialDialog first(t.session);
  EXPECT_EQ(desktop.RunModalDialog(first), kSerialNextId);
  EXPECT_EQ(desktop.problem(), "");

  SerialDialog again(t.session);   // opened afresh: its edit is empty
  EXPECT_EQ(desktop.RunModalDialog(again), kSerialCancelId);
  EXPECT_EQ(desktop.problem(), "the serial number 7001 was not confirmed for this instrument");
}

}  // namespace
}  // namespace velunor
