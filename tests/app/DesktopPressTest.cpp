// The presses both desktops share: the busy depth their input gates count, a press of a
// drawn dialog's button, and the main window's Next and Back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSession.h"
#include "app/BusyDepth.h"
#include "app/DrawnDialog.h"
#include "app/WizardPress.h"
#include "core/ControlIds.h"

namespace velunor::test {
namespace {

using Log = std::vector<std::string>;

// Notes each call of the gate's two hooks in order, so a test can compare the whole sequence.
class RecordingBusy final : public BusyDepth {
 public:
  Log log;

 protected:
  void ScopeEnding(bool outermost) override { log.push_back(outermost ? "last ends" : "inner ends"); }
  void Idle() override { log.push_back("idle"); }
};

TEST(BusyDepth, TheGateHearsOfEveryEndAndOfTheLastOnce) {
  RecordingBusy busy;
  EXPECT_FALSE(busy.Busy());
  {
    // Scopes nest: the gate stays busy until the outermost one ends, and only then does it report
    // idle.
    BusyDepth::Scope outer(busy);
    {
      BusyDepth::Scope inner(busy);
      EXPECT_TRUE(busy.Busy());
    }
    EXPECT_TRUE(busy.Busy());
    // The end of the inner scope is reported at once, but no "idle" may follow while the outer one
    // is open.
    EXPECT_EQ(busy.log, (Log{"inner ends"}));
  }
  EXPECT_FALSE(busy.Busy());
  EXPECT_EQ(busy.log, (Log{"inner ends", "last ends", "idle"}));
}

TEST(BusyDepth, AnOperationStartsOnlyWhenNoneRuns) {
  RecordingBusy busy;
  bool nestedRan = false;
  // Starts as true, so that the false expected below can only come from the refused call.
  bool nestedStarted = true;
  const bool started = RunWhenIdle(busy, [&] {
    nestedStarted = RunWhenIdle(busy, [&] { nestedRan = true; });
  });
  EXPECT_TRUE(started);
  EXPECT_FALSE(nestedStarted);
  EXPECT_FALSE(nestedRan);
  // The refused operation leaves no trace: had it opened a scope, "inner ends" would stand first.
  EXPECT_EQ(busy.log, (Log{"last ends", "idle"}));
}

constexpr int kOkId = 1;
constexpr int kApplyId = 3;
constexpr int kEditId = 10;

// OK ends the dialog with 7; any other button changes the edit field's text.
class ButtonModel final : public DialogModel {
 public:
  explicit ButtonModel(Log& log, const BusyDepth& busy) : log_(log), busy_(busy) {}
  int TemplateId() const override { return kOptionsDialogTemplate; }
  void Init() override {}
  void Close() override {}
  void Command(int controlId) override {
    // The text is logged before it is changed, which shows whether the typed text reached the
    // model ahead of the command.
    log_.push_back("command " + std::to_string(controlId) + " with '" + Text(kEditId) + "'" +
                   (busy_.Busy() ? ", busy" : ""));
    if (controlId == kOkId) EndDialog(7);
    // Also runs after EndDialog, so the refresh shows 'changed' for OK as well.
    SetText(kEditId, "changed");
  }

 private:
  Log& log_;
  const BusyDepth& busy_;
};

// Stands in for a drawn window: it logs each hook that a press calls, and WriteBack plays the
// operator's typing by putting "typed" into the model.
class RecordingDialog final : public DrawnDialog {
 public:
  RecordingDialog(ButtonModel& model, BusyDepth* busy, Log& log)
      : DrawnDialog(model, busy), model_(model), log_(log) {}

 private:
  void WriteBack() override {
    log_.push_back("write back");
    model_.SetText(kEditId, "typed");
  }
  void Refresh() override { log_.push_back("refresh '" + model_.Text(kEditId) + "'"); }
  void AfterPress(int controlId) override { log_.push_back("after " + std::to_string(controlId)); }
  void Finish(int result) override { log_.push_back("finish " + std::to_string(result)); }

  ButtonModel& model_;
  Log& log_;
};

// One series of presses on a single dialog with the exact log expected of it.
struct PressCase {
  const char* name;
  bool withGate;
  std::vector<int> presses;
  Log expected;
};

// Each accepted press runs in a fixed order: 'typed' is written back, the command sees it and sets
// 'changed', the refresh shows that, and the after-press hook comes last. Finishing follows only
// when the model has ended, so OK, Apply and OK again log no more than OK alone.
const PressCase kPressCases[] = {
    {"a press that does not end the dialog", true, {kApplyId},
     {"write back", "command 3 with 'typed', busy", "refresh 'changed'", "after 3"}},
    {"the press that ends it finishes the window with the result", true, {kOkId},
     {"write back", "command 1 with 'typed', busy", "refresh 'changed'", "after 1", "finish 7"}},
    {"presses after the end are ignored", true, {kOkId, kApplyId, kOkId},
     {"write back", "command 1 with 'typed', busy", "refresh 'changed'", "after 1", "finish 7"}},
    {"without a gate the command runs outside a busy scope", false, {kDialogCancelId},
     {"write back", "command 2 with 'typed'", "refresh 'changed'", "after 2"}},
};

TEST(DrawnDialog, APressWritesBackCommandsRedrawsAndFinishesOnce) {
  for (const PressCase& c : kPressCases) {
    SCOPED_TRACE(c.name);
    Log log;
    RecordingBusy busy;
    ButtonModel model(log, busy);
    // A null gate is allowed; the command then runs without a busy scope, as the missing ", busy"
    // in the last row shows.
    RecordingDialog dialog(model, c.withGate ? &busy : nullptr, log);
    for (int id : c.presses) dialog.Press(id);
    dialog.FinishIfEnded();   // a second look at an ended model finishes nothing more
    EXPECT_EQ(log, c.expected);
    // The window counts as finishing exactly when its model has ended.
    EXPECT_EQ(dialog.Finishing(), model.Ended());
    EXPECT_FALSE(busy.Busy());
  }
}

// One press of a wizard button: the page before and after, and what the running callback hears.
struct WizardPressCase {
  const char* name;
  bool alreadyBusy;
  WizardButton button;
  WizardState before;
  WizardState after;
  Log running;
};

// An accepted step calls the callback with true before it and false after it, both while the gate
// is busy. A press refused because an operation is open calls it not at all and leaves the page
// alone.
const WizardPressCase kWizardPressCases[] = {
    {"Back on the operator page leads to the port page", false, WizardButton::Back,
     WizardState::Operator, WizardState::Port, {"running, busy", "stopped, busy"}},
    {"Next on the finished page starts over", false, WizardButton::Next, WizardState::Finished,
     WizardState::Port, {"running, busy", "stopped, busy"}},
    {"a press while an operation runs does nothing", true, WizardButton::Back,
     WizardState::Operator, WizardState::Operator, {}},
};

TEST(WizardPress, TheStepRunsInsideABusyScopeUnlessOneIsOpen) {
  for (const WizardPressCase& c : kWizardPressCases) {
    SCOPED_TRACE(c.name);
    TestSession t;
    // The page is set directly, so no row has to walk the wizard there first.
    t.state().wizard.wizardState = c.before;
    RecordingBusy busy;
    Log running;
    const auto press = [&] {
      PressWizardButton(t.session, busy, c.button, [&](bool on) {
        running.push_back(std::string(on ? "running" : "stopped") + (busy.Busy() ? ", busy" : ""));
      });
    };
    if (c.alreadyBusy) {
      // The open scope plays the part of an operation under way when the press arrives.
      BusyDepth::Scope operation(busy);
      press();
    } else {
      press();
    }
    EXPECT_EQ(t.state().wizard.wizardState, c.after);
    EXPECT_EQ(running, c.running);
  }
}

}  // namespace
}  // namespace velunor::test
