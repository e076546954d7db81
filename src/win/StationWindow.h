// src/win/StationWindow.h
//
// The station window of the Windows desktop: the batch's answers in edit fields (ports one a
// line, COD file, configuration pages, parameters; production: operator, customer, comment,
// serial numbers), a grid with a row per port (static texts for port, stable name, state,
// serial, result, duration, attempts and report, a progress bar moved with PBM_SETPOS), Start,
// Stop (every unit at its next safe point) and Close, and the summary line at the end.
//
// It drives a Station (launch/Station.h) and is its observer. The observer's calls come from
// unit threads and from the thread that waits for the end; each is posted to the window
// (PostMessage) with its data, so the controls are touched only on the UI thread. A unit's
// question opens as a message box without an owner that names the port in its caption and
// text: the station window stays usable (Stop included) and its rows go on; the answer goes
// back to that unit alone. Closing the window stops the units and waits for them.
//
// Control ids, for the walks: the fields 3001-3009, Start 3020, Stop 3021, the summary 3022,
// and the cell of row R (from 0), column C (launch/StationRowText.h) 3100 + 16 R + C.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/Language.h"
#include "launch/Station.h"
#include "launch/StationForm.h"

namespace velunor::win {

inline constexpr int kStationPortsId = 3001;
inline constexpr int kStationProductionId = 3002;
inline constexpr int kStationStartId = 3020;
inline constexpr int kStationStopId = 3021;
inline constexpr int kStationSummaryId = 3022;
inline constexpr int StationCellId(int row, int column) { return 3100 + 16 * row + column; }

// "Velunor Downloader - Station": the product's name, as every caption has it
extern const char* const kStationWindowTitle;

class StationWindow : private StationObserver {
 public:
  // A window of its own (not owned, so the main window stays usable), shown, with the fields
  // filled in from `start` (the ports, production mode, the operator), its texts in `language`.
  StationWindow(const StationForm& start, StationSetup base, Language language);
  ~StationWindow() override;
  StationWindow(const StationWindow&) = delete;
  StationWindow& operator=(const StationWindow&) = delete;

  HWND window() const { return window_; }
  bool Open() const { return window_ != nullptr; }
  void Raise();
  // Moves the window beside `wizard` (right of it, else left of it) where the work area has
  // room for it there; else it stays centred on the work area.
  void PlaceBeside(HWND wizard);

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Build();
  void Start();
  void Stop();
  StationForm Form() const;
  void SetRunning(bool running);
  void ShowUnits(const std::vector<StationUnitView>& units);
  void ShowUnit(const StationUnitView& unit);
  void ShowSummary(const StationSummary& summary);
  void ShowText(const std::string& text);
  void AskNow(const std::string& port, const MessageBoxRequest& request, const StationAnswer& answer);
  void Join();

  // StationObserver, on the units' threads.
  void UnitChanged(const StationUnitView& unit) override;
  void Ask(const std::string& port, const MessageBoxRequest& request, StationAnswer answer) override;
  void Finished(const StationSummary& summary) override;

  StationSetup base_;
  Language language_;
  HWND window_ = nullptr;
  HFONT font_ = nullptr;
  std::vector<HWND> fields_;   // in the order of their ids from 3001
  std::vector<HWND> cells_;    // the grid's controls, row after row
  std::vector<std::string> rowPorts_;
  std::unique_ptr<Station> station_;
  std::thread waiter_;
  std::shared_ptr<std::atomic<bool>> live_;   // false once the batch has ended
  bool running_ = false;
};

}  // namespace velunor::win
