// src/image/ProductionRecord.h
//
// The instrument's production record in its model folder: "KVR_<serial>.COD", the modified
// program the PLC was last made ready with, and "KVR_<serial>.htm", the report of that run.
// A run writes both under pending names ("KVR_<serial>.pending.COD", ".pending.htm"), so a
// run that is cancelled or fails leaves the record as it was. Only when the PLC is ready
// with the program does CloseProductionRecord make them the record, after it has kept the
// earlier record under the next free history number ("KVR_<serial>.1.COD" and ".1.htm",
// then ".2." and so on); a record is never replaced. Nothing here asks.
#pragma once

#include <string>
#include <string_view>

namespace velunor {

struct Session;
struct SessionState;

// The report's entry that names the modified COD file, by the name it has once the run ends
// (the pending name only in a report that stays pending), and the log line of the pending save.
inline constexpr const char* kCodSavedAsKey = "Modified COD file saved as";
inline constexpr const char* kPendingCodKey = "Modified COD file written, pending";

// "KVR_<serial>.COD" and "KVR_<serial>.htm" in the model folder.
std::string RecordCodPath(const SessionState& state);
std::string RecordReportPath(const SessionState& state);
// "KVR_2345.COD" -> "KVR_2345.pending.COD"; with a number, "KVR_2345.<number>.COD".
std::string PendingName(const std::string& recordPath);
std::string HistoryName(const std::string& recordPath, int number);

// The names a production save writes in a model folder: the record, pending and history
// names of "KVR_<serial>" with ".COD" or ".htm", and "preview.htm".
bool IsProductionFileName(std::string_view name);

// After the transfer of a production run: writes the report of the run under its pending
// name and, when `plcReady`, keeps the earlier record and makes this run's pending files the
// record. What could not be saved is noted in codSaveProblem and reportSaveProblem (and
// logged); reportPath, pendingCodPath and savedCodPath name what this run wrote.
void CloseProductionRecord(Session& session, bool plcReady);

// True when `reportPath` names the preview ("preview.htm"), which every run of the model
// folder writes over: it is no run's own report.
bool IsPreviewReport(const std::string& reportPath);

// A production transfer that ended before its record was closed (the line lost, nothing
// sent) has only the preview: its report is written under its pending name, as every failed
// transfer's is, so the run names a report of its own.
void KeepPendingReport(Session& session);

}  // namespace velunor
