// bench/BenchSupport.h
//
// What the benchmarks share: an operator that presses OK to every box and Cancel to
// everything else (and counts the boxes), and a port opener that links every port to one
// simulated PLC on a virtual clock.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sim/PlcPeer.h"
#include "sim/SimClock.h"
#include "sim/SimLink.h"
#include "core/Desktop.h"
#include "core/DialogModel.h"
#include "core/SerialPort.h"

namespace velunor {

// The operator of the benchmark: OK to every box, Cancel to anything else.
class BenchDesktop final : public Desktop {
 public:
  int MessageBox(const MessageBoxRequest& request) override {
    ++boxes;
    if (showBoxes) std::fprintf(stderr, "box: %s\n", request.text.c_str());
    return request.buttons == MbButtons::Ok ? kIdOk : kIdCancel;
  }
  int RunModalDialog(DialogModel& dialog) override {
    dialog.Init();
    dialog.Command(2);
    if (!dialog.Ended()) dialog.Close();
    return dialog.Result();
  }
  OpenFileResult OpenFile(const OpenFileRequest&) override { return {}; }
  void SetElementText(int, std::string_view) override {}
  void ShowElement(int, bool) override {}
  void EnableElement(int, bool) override {}
  void SetProgressRange(int, int) override {}
  void SetProgressPosition(int) override {}
  void ClearPortList() override { ports_.clear(); }
  int AddPortListItem(std::string_view item) override {
    ports_.emplace_back(item);
    return static_cast<int>(ports_.size()) - 1;
  }
  void SelectPortListItem(int index) override {
    if (index >= 0 && index < static_cast<int>(ports_.size())) text_ = ports_[index];
  }
  void SetPortBoxText(std::string_view text) override { text_ = std::string(text); }
  std::string PortBoxText() override { return text_; }
  std::vector<std::string> PortListItems() override { return ports_; }
  void SetWindowTitle(std::string_view) override {}
  void ShowMainWindow(bool) override {}
  void RepaintMainWindow() override {}
  CursorKind SetCursor(CursorKind) override { return CursorKind::Normal; }
  void OpenDocument(const std::string&) override {}

  int boxes = 0;
  bool showBoxes = true;

 private:
  std::vector<std::string> ports_;
  std::string text_;
};

class SimOpener final : public PortOpener {
 public:
  SimOpener(SimClock& clock, PlcPeer& peer) : clock_(clock), peer_(peer) {}
  Opened<SerialPort> Open(const std::string&) override {
    return Opened<SerialPort>::Done(std::make_unique<SimLink>(clock_, peer_));
  }
  std::vector<std::string> CandidatePorts() override { return {"sim"}; }

 private:
  SimClock& clock_;
  PlcPeer& peer_;
};

}  // namespace velunor
