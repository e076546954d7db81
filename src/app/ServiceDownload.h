// src/app/ServiceDownload.h
//
// The service download behind the Options dialog's Download button and the terminal's
// --download: with the wait cursor and the progress range of a reading, it reads the PLC's
// program on the named port (plc's DownloadProgram) and keeps it as a COD file,
// <root>/data.upd (0x02, then the program bytes; replaced atomically), confirming with
// "Operation complete!" and the file's name. The file is replaced only by an answer that
// is whole: as many program bytes as its length field says, and their 16-bit sum as it
// says. When no program came back (a silent or unplugged PLC), or it came back cut or
// damaged, or the file cannot be written, the file is left as it was, a level-0 event is
// logged and the operator is told so instead. A port that cannot be opened ends it with
// nothing more than the opening's own events. The terminal may name another file, or take
// the bytes itself (for standard output), in place of data.upd.
#pragma once

#include <string>

namespace velunor {

struct Session;

inline constexpr const char* kDataUpdName = "data.upd";

// Where a download goes: the file at `path`, or, with `bytes` given, into *bytes (`path`
// then only names the place in the texts).
struct DownloadTarget {
  std::string path;
  std::string* bytes = nullptr;
};

enum class DownloadResult { NoPort, NothingReceived, Damaged, WriteFailed, Written };

inline constexpr const char* kNothingReceivedText = "No program received from the PLC!";
inline constexpr const char* kDamagedProgramText =
    "The program received from the PLC is incomplete or damaged!";
inline constexpr const char* kWriteFailedText = "The file could not be written!";
// The success box: "Operation complete!", then "<path> holds the program read from the PLC."
inline constexpr const char* kOperationCompleteText = "Operation complete!";
inline constexpr const char* kWrittenText = " holds the program read from the PLC.";

// The download itself: reads the program on portName, saves it to the target (data.upd in
// the root folder when the target's path is empty) and tells the operator; the port stays
// open.
DownloadResult DownloadToDataUpd(Session& session, const std::string& portName,
                                 const DownloadTarget& target = {});

// The whole service call, recorded as a run on that port; true when the target now holds a
// whole program read from the PLC.
bool RunServiceDownload(Session& session, const std::string& portName,
                        const DownloadTarget& target = {});

}  // namespace velunor
