// src/app/RunRecord.h
//
// The record of every run: each update, service download and verify appends one JSON
// object as a line to runs.jsonl in the root folder (fields in docs/runs.md). BeginRun
// notes the start; FinishRun builds the record from the session's state, keeps it as
// state.record.runRecord and appends it in one flushed write. A line that cannot be written is
// logged as a warning and reported by the return value; it never stops the run.
#pragma once

#include <string>

namespace velunor {

struct Session;

inline constexpr const char* kRunsFileName = "runs.jsonl";

// The record's first field: raised when a field changes its meaning or goes away (a field
// added at the end keeps it).
inline constexpr int kRunRecordSchemaVersion = 1;

inline constexpr const char* kRunUpdate = "update";
inline constexpr const char* kRunDownload = "download";
inline constexpr const char* kRunVerify = "verify";
inline constexpr const char* kRunRestore = "restore";

struct RunEnd {
  const char* kind = kRunUpdate;
  std::string heading;        // the text the operator last saw as the run's result
  std::string outcome;        // short machine word (update/RunOutcome.h)
  bool imageSent = false;     // the transmit image went to the PLC
};

void BeginRun(Session& session);

// True when the line was appended (state.record.runRecord is set either way).
bool FinishRun(Session& session, const RunEnd& end);

// A download's record names its file, data.upd in the root folder, where an update's names
// its COD file. A download works with no COD file, serial number or change list: its record
// never takes them from an earlier update of the same session.
inline constexpr const char* kDownloadFileName = "data.upd";

// A run begun and never finished (the operator left at the transfer page, the window was
// closed) is recorded as cancelled; nothing happens when no run is open.
void FinishOpenRun(Session& session, const std::string& heading);

// The JSON text of one of the updater's texts (core/TypedText.h), quotes included.
std::string JsonString(const std::string& text);

}  // namespace velunor
