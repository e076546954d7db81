// src/platform/CaptureFile.h
//
// A capture written to a file: each line goes to the system in one write as it comes, so
// the file holds every line up to a crash of the program. Opening truncates the file.
#pragma once

#include <string>
#include <string_view>

#include "core/LineCapture.h"

namespace velunor {

class CaptureFile final : public CaptureSink {
 public:
  explicit CaptureFile(const std::string& path);
  ~CaptureFile() override;
  CaptureFile(const CaptureFile&) = delete;
  CaptureFile& operator=(const CaptureFile&) = delete;

  bool ok() const { return fd_ >= 0; }
  const std::string& error() const { return error_; }   // why it could not be opened
  void Write(std::string_view line) override;

 private:
  int fd_ = -1;
  std::string error_;
};

}  // namespace velunor
