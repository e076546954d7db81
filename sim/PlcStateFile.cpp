#include "sim/PlcStateFile.h"

#include <fstream>
#include <sstream>
#include <vector>


namespace velunor {

namespace {

constexpr std::size_t kLargestCod = 19995;

// Digits only, so a sign or an empty word fails, and leading zeros count towards the ten
// characters. `value` may have changed even when the result is false. With 0..9999, "0021" gives
// 21 and "10000" is refused.
bool ParseNumber(const std::string& text, long low, long high, long& value) {
  if (text.empty() || text.size() > 10) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value >= low && value <= high;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool ReadCod(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& problem) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    problem = "cannot read program " + path;
    return false;
  }
  // The size first: a file far larger than any program is refused without reading it.
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  if (size > static_cast<std::streamoff>(kLargestCod)) {
    problem = "program " + path + " has " + std::to_string(size) + " bytes (1 to " +
              std::to_string(kLargestCod) + " expected)";
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // Counts what was really read: this catches an empty file, and a size tellg could not give (-1),
  // which passes the check above.
  if (bytes.empty() || bytes.size() > kLargestCod) {
    problem = "program " + path + " has " + std::to_string(bytes.size()) +
              " bytes (1 to " + std::to_string(kLargestCod) + " expected)";
    return false;
  }
  return true;
}

// `number` counts from 1 over all lines of the file, skipped ones too, so messages match what an
// editor shows.
struct Line {
  int number;
  std::vector<std::string> words;
};

}  // namespace

// A bad line stops the load at once; whatever was applied to `peer` before it stays.
bool LoadPlcState(const std::string& path, PlcPeer& peer, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = path + ": cannot read the state file";
    return false;
  }
  std::vector<Line> lines;
  std::string text;
  int number = 0;
  while (std::getline(in, text)) {
    ++number;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    std::istringstream words(text);
    Line line{number, {}};
    for (std::string word; words >> word;) line.words.push_back(word);
    if (line.words.empty() || line.words[0].front() == '#') continue;
    lines.push_back(std::move(line));
  }
  auto fail = [&](const Line& line, const std::string& problem) {
    error = path + ":" + std::to_string(line.number) + ": " + problem;
    return false;
  };

  // The program first.
  for (const Line& line : lines) {
    if (line.words[0] != "program") continue;
    if (line.words.size() != 2) return fail(line, "expected: program FILE.COD");
    std::string file = line.words[1];
    // With the state file "run/state.txt", "a.cod" becomes "run/a.cod"; a state path without a
    // slash adds nothing.
    if (file.front() != '/') file = FolderOf(path) + file;
    std::vector<std::uint8_t> cod;
    std::string problem;
    if (!ReadCod(file, cod, problem)) return fail(line, problem);
    peer.LoadCod(cod);
    // Starting comes before the second pass, so a "running 0" line can still clear the flag.
    peer.Start();
  }

  for (const Line& line : lines) {
    const std::string& item = line.words[0];
    const std::size_t count = line.words.size();
    long a = 0, b = 0;
    if (item == "program") continue;
    if (item == "dm") {
      if (count != 3 || !ParseNumber(line.words[1], 0, 9999, a) ||
          !ParseNumber(line.words[2], 0, 65535, b)) {
        return fail(line, "expected: dm N VALUE (N 0..9999, VALUE 0..65535)");
      }
      // The range checks above make both casts lossless; a repeated N keeps the last value.
      peer.dm[static_cast<int>(a)] = static_cast<std::uint16_t>(b);
    } else if (item == "relay") {
      if (count != 3 || !ParseNumber(line.words[1], 0, 99999, a) ||
          !ParseNumber(line.words[2], 0, 1, b)) {
        return fail(line, "expected: relay N 0|1");
      }
      peer.relays[static_cast<int>(a)] = b == 1;
    } else if (item == "t48") {
      if (count != 2 || !ParseNumber(line.words[1], 0, 65535, a)) {
        return fail(line, "expected: t48 VALUE (0..65535)");
      }
      peer.t48Preset = static_cast<std::uint16_t>(a);
    } else if (item == "running") {
      if (count != 2 || !ParseNumber(line.words[1], 0, 1, a)) {
        return fail(line, "expected: running 0|1");
      }
      peer.running = a == 1;
    } else if (item == "writes") {
      if (count != 2 || !ParseNumber(line.words[1], 0, 1000000000, a)) {
        return fail(line, "expected: writes N");
      }
      peer.programWrites = static_cast<int>(a);
    } else {
      return fail(line, "unknown item '" + item + "'");
    }
  }
  return true;
}

std::string PlcStateText(const PlcPeer& peer, const std::string& codName) {
  std::string text;
  // Without a program the line is left out, since LoadPlcState fails on a program file it cannot
  // read.
  if (peer.hasProgram) text += "program " + codName + "\n";
  for (const auto& [word, value] : peer.dm) {
    text += "dm " + std::to_string(word) + " " + std::to_string(value) + "\n";
  }
  for (const auto& [relay, on] : peer.relays) {
    text += "relay " + std::to_string(relay) + (on ? " 1\n" : " 0\n");
  }
  text += "t48 " + std::to_string(peer.t48Preset) + "\n";
  text += std::string("running ") + (peer.running ? "1" : "0") + "\n";
  text += "writes " + std::to_string(peer.programWrites) + "\n";
  return text;
}

bool WritePlcDump(FileStore& files, const std::string& path, const PlcPeer& peer,
                  std::string& error) {
  const std::string codPath = path + ".cod";
  if (peer.hasProgram) {
    const std::vector<std::uint8_t> cod = peer.CodFile();
    const std::string bytes(cod.begin(), cod.end());
    if (const Result written = files.ReplaceFile(codPath, bytes); !written) {
      error = codPath + ": " + written.reason();
      return false;
    }
  }
  if (const Result written = files.ReplaceFile(path, PlcStateText(peer, BaseName(codPath)));
      !written) {
    error = path + ": " + written.reason();
    return false;
  }
  return true;
}

}  // namespace velunor
