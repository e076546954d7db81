// src/platform/CaptureFile.h
//
// A capture written to a file: each line goes to the system in one write as it comes, so
// the file holds every line up to a crash of the program. The file is opened (and an older
// capture in it replaced) only with the first line written, so a run that never uses the
// line leaves it alone. Made for a path that CaptureTargetRefusal refuses, it is not ok()
// and writes nothing: an existing file that is not a capture (its first line says so) is
// never overwritten.
#pragma once

#include <string>
#include <string_view>

#include "core/LineCapture.h"

namespace velunor {

// Why a capture must not be written to `path`, or empty: an existing file that is neither
// empty nor a capture (the first line is the capture header), a non-regular file, or a
// missing folder.
std::string CaptureTargetRefusal(const std::string& path);

class CaptureFile final : public CaptureSink {
 public:
  explicit CaptureFile(const std::string& path);
  ~CaptureFile() override;
  CaptureFile(const CaptureFile&) = delete;
  CaptureFile& operator=(const CaptureFile&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }   // why it is refused
  void Write(std::string_view line) override;

 private:
  std::string path_;
  int fd_ = -1;
  bool opened_ = false;   // tried once; a file that does not open ends the capture quietly
  std::string error_;
};

}  // namespace velunor
