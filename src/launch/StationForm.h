// src/launch/StationForm.h
//
// What a desktop station window's fields hold, as typed (ISO 8859-1), and the station's setup
// made of it over a base (the root folder, the stop request, how a unit's line is made): the
// ports one a line, the configuration pages "D,D,..." with an empty place for a page kept as
// it is, the parameters "ROW=VALUE" separated by blanks; operator, customer, comment and the
// serial numbers count only in production mode. The Qt and the Win32 windows share it.
#pragma once

#include <string>
#include <vector>

#include "launch/Station.h"

namespace velunor {

struct Session;

struct StationForm {
  std::string ports;    // one a line; blank lines and blanks around a name left out
  bool production = false;
  std::string operatorName;
  std::string codFile;
  std::string config;   // "D,D,..." one entry a page; empty: the pages as they are
  std::string params;   // "ROW=VALUE ..." or "DMn=VALUE ..."
  std::string customer;
  std::string comment;
  std::string serials;  // "2345-2360" or a file
};

std::vector<std::string> StationFormPorts(const std::string& ports);

StationSetup SetupFromForm(const StationForm& form, StationSetup base);

// What a desktop's station window opens with, from the run of its main window: the ports the
// port page last offered (not what the port box holds, which on the operator page and after
// a production update are the operators' names), the run's production mode and the operator
// the run took.
StationForm FormFromRun(Session& session);

}  // namespace velunor
