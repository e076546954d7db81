// src/app/Verify.h
//
// Verify without writing: greets the PLC, reads its program back with the read-back
// sequence the update uses (nothing in it changes the PLC: no stop, no start, no program
// write) and compares it with a COD file's program bytes. The result has three parts: the
// program ("identical", or the byte ranges that differ outside the per-unit words), the
// per-unit words the updater patches (serial number, the carried DMs, the relay words and
// T48), each as PLC value against file value, and the two sizes. A program that differs
// only in per-unit words is "same program, these per-unit values"; those two verdicts need
// equal program sizes. A verdict rests only on a read-back that is whole and sound (every
// packet passed its tests, the length field and the 16-bit sum agree); otherwise the PLC
// program "cannot be read" (outcome "cannot-be-read"). The per-unit words are searched over
// the range the update searches. The result is shown in one OK box and recorded in
// runs.jsonl; the port is closed afterwards.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace velunor {

struct Session;

enum class VerifyVerdict { Identical, PerUnitOnly, ProgramDiffers, Unreadable };

struct PerUnitWord {
  std::string name;     // "serial number", "DM20", "relays 3000-3015", "T48"
  int offset = -1;      // COD file offset of the word's high byte
  int plcValue = -1;    // -1 where the PLC's program does not reach the place
  int fileValue = 0;
};

struct ByteRange {
  int first = 0;        // COD file offsets, both included
  int last = 0;
};

struct VerifyResult {
  VerifyVerdict verdict = VerifyVerdict::Unreadable;
  std::vector<ByteRange> differing;       // outside the per-unit words
  std::vector<PerUnitWord> perUnit;       // every place found in the file
  int plcProgramBytes = -1;               // -1 when nothing was read
  int fileProgramBytes = -1;              // -1 when the file could not be read
  std::string text;                       // the report shown to the operator
};

inline constexpr const char* kVerifyCaption = "Verify";
inline constexpr const char* kIdenticalVerdict = "identical";
inline constexpr const char* kPerUnitVerdict = "same program, these per-unit values";
inline constexpr const char* kDiffersVerdict = "program differs";
inline constexpr const char* kUnreadableVerdict = "PLC program cannot be read";
inline constexpr const char* kVerifyReadingStatus = "Reading PLC program...";
inline constexpr const char* kDamagedReadBackText =
    "The program read back is cut or damaged; no verdict";

// Verifies the PLC on the named port against the COD file at codPath.
VerifyResult VerifyProgram(Session& session, const std::string& portName,
                           const std::string& codPath);

// The read-back and comparison alone, on state.link.portName: opens the port, greets the
// PLC, reads its program back and compares; the port is closed afterwards. It logs what it
// meets but shows no box and records no run, so a restore can end with it.
VerifyResult CompareProgramWithFile(Session& session, const std::string& codPath);

// The same against COD bytes already read and checked (02, then the program; empty: none),
// named `codPath` in the report.
VerifyResult CompareProgramWithBytes(Session& session, const std::string& codPath,
                                     std::span<const std::uint8_t> cod);

// The verdict as the operator reads it, and as the run record's outcome word.
const char* VerdictText(VerifyVerdict verdict);
const char* VerdictWord(VerifyVerdict verdict);

// The menu entry, on the port page only: the port from the port box, the COD file from the open-file dialog
// (nothing happens when it is cancelled), then VerifyProgram.
void VerifyFromMenu(Session& session);

// The exit status of the verdict's outcome word (app/ExitStatus.h): 0 when identical or only
// per-unit words differ, 10 when the program differs, 11 when it cannot be read.
int VerifyExitStatus(const VerifyResult& result);

}  // namespace velunor
