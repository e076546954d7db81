// src/launch/StationUnitRow.h
//
// A station unit's row once its run has ended, taken from that run alone: its outcome word
// and the reason it did not succeed, the serial number it was given (with a ledger: the
// ledger's number or none, never the number the instrument had before), the operator and the
// COD file, and its own report (never the preview, which the units of one model folder
// write over each other; the pending report where a failed transfer wrote one).
#pragma once

#include <string>

#include "launch/Station.h"

namespace velunor {

struct SessionState;

struct UnitEnding {
  bool succeeded = false;
  bool numberedByLedger = false;   // the station gives the serial numbers
  std::string problem;             // what the unit's desktop or the ledger said, if anything
};

void FillUnitRow(StationUnitView& row, const SessionState& state, const UnitEnding& ending);

}  // namespace velunor
