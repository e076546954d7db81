// src/app/OptionsDialog.h
//
// The view model of dialog 104, the Options dialog (the logic of OptionsDlgProc). It runs
// modeless beside the wizard; the front end owns the window and closes it once Ended().
// Opening ticks the check boxes of the flags that are on; the log check box names the log
// file this system writes. OK applies the seven check boxes to the option flags and closes,
// except when the main window's port box holds exactly the service code: then it reveals
// the Download button and stays open with the flags untouched. Download reads the PLC's
// program into "data.upd" on the port named in the port box. The close box closes without
// changes; Esc and every other command do nothing.
//
// The last three check boxes are also stored, each only when it changes: "Repeat failed
// exchanges" as the setting "Repeat Failed Exchanges" ("0" when off; unset or anything else
// is on), "Verify the program after writing" as "Verify After Write" and "Skip writing when
// the PLC holds the program" as "Skip Identical Program" (each "1" when on; unset or anything
// else is off).
//
// The field "Write attempts" holds how many program writes a run makes at most, stored as the
// setting "Write Attempts" when it changes; OK with anything but a whole number from 1 to
// 10 there puts the number in force back, selects the field and keeps the dialog open.
//
// The language choice ("System language", "English", "Deutsch") is stored as the setting
// "Language" ("en", "de", or empty for the system's) when it changes, and is the language of
// the program's next start: the texts of a run already shown keep theirs.
//
// The service code is the setting "Service Code", "SV" when it is not set.
#pragma once

#include <optional>
#include <string>

#include "core/ControlIds.h"
#include "core/DialogModel.h"
#include "core/Language.h"

namespace velunor {

struct Session;

inline constexpr const char* kDefaultServiceCode = "SV";

// The service code in force: the setting "Service Code", or "SV".
std::string ServiceCode(Session& session);

// The stored choice of "Repeat failed exchanges" (on unless the setting is "0").
bool RepeatExchangesSetting(Session& session);
// The stored choices of the verify after write and of skipping an identical program (off
// unless the setting is "1").
bool VerifyAfterSetting(Session& session);
bool SkipIdenticalSetting(Session& session);
// The stored number of program writes a run makes at most: the setting "Write Attempts" when
// it is a whole number from 1 to 10, else 3.
int WriteAttemptsSetting(Session& session);
// The run's options completed with the stored choices, once as the run begins: exchanges are
// repeated only when the run and the stored choice both allow it; the verify after write and
// the skip of an identical program are on when either the run or the stored choice asks; the
// number of program writes is the stored one where the run names none.
// The language is the command line's, else the stored choice, else the system's.
void TakeStoredChoices(Session& session);
// The language the Options box keeps (the setting "Language": "en" or "de"); nothing when
// the system's language is to be used.
std::optional<Language> LanguageSetting(Session& session);

class OptionsDialog : public DialogModel {
 public:
  explicit OptionsDialog(Session& session) : session_(session) {}

  int TemplateId() const override { return kOptionsDialogTemplate; }
  void Init() override;
  void Command(int controlId) override;
  void Close() override;

 private:
  void Ok();
  // Applies a stored check box to its flag, writing the setting when it changed.
  void KeepChoice(int checkBoxId, const char* settingName, bool& flag);
  // Stores the language chosen when it is not the one kept.
  void KeepLanguage();
  void Download();

  Session& session_;
};

}  // namespace velunor
