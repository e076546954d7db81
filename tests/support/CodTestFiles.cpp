#include "CodTestFiles.h"

#include <cstdio>

#include "core/Sha256.h"
#include "log/EventLog.h"

namespace velunor::test {

std::string PutCodFile(TestSession& t, const std::string& name, const std::string& bytes) {
  const std::string path = t.ProgramFile(name);
  WriteFileBytes(path, bytes);
  t.state().image.codFilePath = path;
  return path;
}

std::string PutCodFile(TestSession& t, const std::string& name, SyntheticCod& cod) {
  return PutCodFile(t, name, cod.BuildString());
}

std::string AsText(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

std::vector<std::uint8_t> SyntheticCodBytes(int size, std::uint8_t leading) {
  SyntheticCod cod;
  cod.size = size;
  std::vector<std::uint8_t> bytes = cod.Build();
  // Build returns no bytes for size 0, so size must be at least 1.
  bytes[0] = leading;
  return bytes;
}

SyntheticCod FactoryProgram() {
  SyntheticCod cod;
  cod.size = 2048;
  cod.fillerSeed = 11;
  cod.serial = 5555;
  cod.relay3000 = 0x0001;
  cod.relay3100 = 0x0002;
  cod.t48 = 30;
  return cod;
}

void UseProgramFolder(TestSession& t) {
  t.state().image.exeDrive = "";
  t.state().image.exeFolder = t.programDir.path();
}

void StartEventLog(TestSession& t) {
  CloseLogFile(t.session);
  std::remove(LogFilePath(t.session).c_str());
  t.state().options.logToFile = true;
}

std::vector<std::string> LoggedEvents(TestSession& t) {
  CloseLogFile(t.session);
  std::vector<std::string> events;
  for (const std::string& line : ReadLines(LogFilePath(t.session))) {
    if (line.size() < 3) continue;
    // The tick count starts at index 2 and ends at the next space: "* 512 Port - A" becomes "*
    // Port - A".
    const std::size_t afterTick = line.find(' ', 2);
    if (afterTick == std::string::npos) continue;
    events.push_back(line.substr(0, 2) + line.substr(afterTick + 1));
  }
  return events;
}

std::string Event(const std::string& key, const std::string& value, char mark) {
  std::string entry(1, mark);
  entry += ' ';
  entry += key;
  // A key of 28 characters or more is neither padded nor cut.
  if (key.size() < 28) entry.append(28 - key.size(), ' ');
  return entry + " - " + value;
}

int ImageWordAt(TestSession& t, int index) {
  // High byte first: 0x12, 0x34 gives 0x1234.
  return t.state().image.ProgramImage[index] << 8 | t.state().image.ProgramImage[index + 1];
}

std::vector<std::uint8_t> Frame(TestSession& t) {
  const auto& image = t.state().image.ProgramImage;
  // 4 head bytes, n - 1 program bytes and 2 sum bytes make n + 5.
  return {image.begin(), image.begin() + t.state().image.codByteCount + 5};
}

std::string SpelledProof(const std::string& bytes, int serial) {
  unsigned sum = 0;
  for (std::size_t k = 1; k < bytes.size(); ++k) sum += static_cast<std::uint8_t>(bytes[k]);
  return "velunor backup proof 1\nsize: " + std::to_string(bytes.size()) +
         "\nsha256: " + Sha256Hex(std::vector<std::uint8_t>(bytes.begin(), bytes.end())) +
         "\nserial: " + std::to_string(serial) + "\ntime: 2026-12-21T22:35:00Z\nport: /dev/ttyUSB0\nlength: " +
         std::to_string(bytes.size() - 1) + "\nsum: " + std::to_string(sum & 0xFFFF) + "\n";
}

void PutSavedProgram(const std::string& path, const std::string& bytes, int serial) {
  WriteFileBytes(path, bytes);
  WriteFileBytes(path + ".proof", SpelledProof(bytes, serial));
}

}  // namespace velunor::test
