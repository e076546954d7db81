// tests/support/CodTestFiles.h
//
// Helpers for tests of the program image: put a COD file on disk and name it as the file
// to load, read back the events a session logged, and look at image words.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/SyntheticCod.h"
#include "TestSession.h"

namespace velunor::test {

// Writes bytes to `name` in the program folder and sets codFilePath to it.
std::string PutCodFile(TestSession& t, const std::string& name, const std::string& bytes);
std::string PutCodFile(TestSession& t, const std::string& name, SyntheticCod& cod);

// Sets exeDrive "" and exeFolder to the program folder, as the identification step does.
void UseProgramFolder(TestSession& t);

// Turns the log file on; LoggedEvents then gives every event written since, one entry per
// line as "<mark> <key padded to 28> - <value>" without the tick count. Event formats one
// expected entry the same way.
void StartEventLog(TestSession& t);
std::vector<std::string> LoggedEvents(TestSession& t);
std::string Event(const std::string& key, const std::string& value, char mark = ' ');

// Bytes as the text form the file helpers (WriteFileBytes, ReadFileBytes) work with.
std::string AsText(const std::vector<std::uint8_t>& bytes);

// A synthetic COD file of `size` bytes with the default patterns (the leading byte, which
// never reaches the PLC, as given).
std::vector<std::uint8_t> SyntheticCodBytes(int size, std::uint8_t leading = 0x7E);

// The new program of an update: the placeholder serial number 5555 and factory values
// (relay words 0x0001 and 0x0002, T48 30), 2048 bytes.
SyntheticCod FactoryProgram();

// A saved program as a backup leaves it: `bytes` at `path` and beside it its proof, each
// line spelled out here and each value worked out from the bytes (the time 2026-12-21
// 22:35:00 UTC, the port /dev/ttyUSB0).
void PutSavedProgram(const std::string& path, const std::string& bytes, int serial);
std::string SpelledProof(const std::string& bytes, int serial);

// The word at image indices i, i+1.
int ImageWordAt(TestSession& t, int index);
// The first n + 5 image bytes: the transmit frame.
std::vector<std::uint8_t> Frame(TestSession& t);

}  // namespace velunor::test
