// src/update/IdentifyAndRead.h
//
// The first phase of a preparation. It starts the programming report (program, version,
// operator and time, the configuration summary), in production mode runs the
// configuration wizard first, opens the port the wizard took for the run (state.link.portName),
// greets the PLC, reads its program as step 1 of 2 (outside production mode; a reading with
// errors or warnings is run again, ReadProgramBack) and asks whether to go on when the last
// reading still met errors or warnings, greets it again as step 2 of 2, takes the serial
// number (from DM109 or DM9, or from the serial number dialog; a typed number that
// contradicts a real one the PLC holds is used only when the operator agrees), reads
// the 15 carried DM words, DM100, relays 3100 to 3115 and T48, and ends the text-command
// exchange. A port that went away ends it at once, the operator told so. The port stays
// open on every exit.
#pragma once

namespace velunor {

struct Session;

// True to go on to the COD file selection.
bool IdentifyAndRead(Session& session);

inline constexpr const char* kErrorsQuestion =
    "There are were errors during reading of PLC\nProgramming this PLC with this computer is "
    "not safe\nIt is STRONGLY recomended to STOP programming\n\nAbort programming?";
inline constexpr const char* kWarningsQuestion =
    "There are were warnings during reading of PLC\nProgramming this PLC with this computer "
    "probably is not safe\nIt is recomended to stop programming\n\nAbort programming?";
// Asked when the operator types another serial number than the real one the PLC holds.
inline constexpr const char* kSerialContradictsFormat =
    "The PLC reports serial number %d; use %d?";
inline constexpr int kPlaceholderSerial5555 = 5555;
inline constexpr int kPlaceholderSerial5999 = 5999;
inline constexpr const char* kNoWholeProgramText = "No whole program came back from the PLC";
inline constexpr const char* kConfigTableTag =
    "<table width=\"50%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\" \r>";

}  // namespace velunor
