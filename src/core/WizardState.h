// src/core/WizardState.h
//
// Where the main window's wizard stands. The underlying numbers are the ones the wizard has
// always used (0, 5, 8, 10, 20); the page numbers of the main window share them.
#pragma once

namespace velunor {

enum class WizardState : int {
  Port = 0,         // port selection
  Operator = 5,     // operator selection (production mode only)
  Preparing = 8,    // the preparation runs inside the press that started it
  Ready = 10,       // ready to transfer: the change list is shown
  Finished = 20,    // the update ended, well or not; Next starts over
};

}  // namespace velunor
