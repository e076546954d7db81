// src/platform/SettingsFile.h
//
// The settings store as a text file: one "name=value" a line, where "\" is written "\\",
// "=" inside a name or value "\=", a line feed "\n" and a carriage return "\r"; lines
// beginning with "#" are notes. Nothing is cached: each Get reads the file and each Put
// replaces it whole, atomically.
//
// The file is read line by line, so one bad line costs only itself: a line may end in
// CR LF (as a Windows editor writes it); a line that does not parse is skipped and written
// back verbatim when the file is rewritten, in its place; every readable setting is kept.
// When a name appears twice the later line counts. A file that is missing, unreadable or
// larger than 1 MiB reads as holding no values. The path is read without waiting and
// replaced only when it is a regular file or missing (platform/SettingsFileAccess.h): a
// symbolic link, a device, a FIFO, a file too large or one that cannot be read is left as it
// is, and Problem says so in one line.
//
// Text is stored as UTF-8, while the core keeps 8-bit ISO 8859-1 texts: a value is
// converted at the file's edge, a character past ISO 8859-1 kept (core/TypedText.h). A
// line that is not valid UTF-8 comes from an older file written in ISO 8859-1 and is read
// as such.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/SettingsStore.h"
#include "platform/SettingsFileAccess.h"

namespace velunor {

// A settings file as its lines. Names and values are ISO 8859-1.
struct SettingsText {
  struct Line {
    bool isSetting = false;
    std::string name;
    std::string value;
    std::string verbatim;   // a note or a line that does not parse, without its line end
  };
  std::vector<Line> lines;

  std::optional<std::string> Get(const std::string& name) const;
  // Changes the setting's (last) line, or appends one.
  void Set(const std::string& name, const std::string& value);
  // Every readable setting, the later of two equal names winning.
  std::map<std::string, std::string> Values() const;
};

SettingsText ParseSettings(const std::string& fileBytes);
// The file's bytes: settings as UTF-8 "name=value" lines, every other line as it was; a
// note line heads a file that had no lines.
std::string FormatSettings(const SettingsText& text);

class SettingsFile final : public SettingsStore {
 public:
  explicit SettingsFile(std::string path) : path_(std::move(path)) {}

  std::optional<std::string> Get(const std::string& name) override;
  void Put(const std::string& name, const std::string& value) override;
  std::string WriteProblem() const override { return writeProblem_; }

  std::string Problem() const override { return problem_; }
  const std::string& path() const { return path_; }

 private:
  SettingsFileContents Read();
  std::string path_;
  std::string writeProblem_;
  std::string problem_;
};

}  // namespace velunor
