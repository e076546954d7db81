// sim/PlcStateFile.h
//
// The state file of the simulated PLC, one item a line:
//   program FILE.COD     the COD file it holds (a relative name is beside the state file)
//   dm N VALUE           DM word N (0..9999) holds VALUE (0..65535)
//   relay N 0|1          relay N (0..99999) is off or on
//   t48 VALUE            the preset of timer T48
//   running 0|1          the PLC is stopped or running
//   writes N             accepted program writes so far (a dump carries it)
// Blank lines and lines beginning with '#' are ignored. The program is loaded and run
// first (its constant loads set DM words, relays and T48); the other lines then override,
// in order. A dump is the same format with the program written beside it as FILE.cod
// (byte 0 = 0x02), so a dump can be read back as a state file.
#pragma once

#include <string>

#include "sim/PlcPeer.h"
#include "core/FileStore.h"

namespace velunor {

// False with `error` naming the file and line ("state.txt:3: ...") on the first bad line.
bool LoadPlcState(const std::string& path, PlcPeer& peer, std::string& error);

// The text of a dump whose program file is called codName.
std::string PlcStateText(const PlcPeer& peer, const std::string& codName);

// Writes path + ".cod" and path, each replaced whole through `files`.
bool WritePlcDump(FileStore& files, const std::string& path, const PlcPeer& peer,
                  std::string& error);

}  // namespace velunor
