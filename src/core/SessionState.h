// src/core/SessionState.h
//
// SessionState is the one record of everything the updater knows during a run, grouped by
// the layer that writes each part: the link, the run's options, the wizard, what was read from
// the PLC, the program image with its change list, the report and log, and the run record.
// One instance per Run (a program holds one, a station several); every test makes its own.
// Texts are 8-bit strings; where behaviour depends on a capacity the
// constant beside the field states it and the owning code enforces it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/PlcFamily.h"
#include "core/RunOptions.h"
#include "core/SerialPort.h"
#include "core/WizardState.h"

namespace velunor {

// Capacities in characters, without the terminator of the original fixed buffers.
inline constexpr std::size_t kPortNameCapacity = 79;
inline constexpr std::size_t kOperatorNameCapacity = 254;
inline constexpr std::size_t kCustomerTextCapacity = 254;
inline constexpr std::size_t kPathCapacity = 259;
inline constexpr std::size_t kChangeListCapacity = 2511;
inline constexpr std::size_t kReportBodyCapacity = 14999;
inline constexpr std::size_t kProgramImageSize = 20000;
inline constexpr std::size_t kReplyBufferSize = 20000;
inline constexpr std::size_t kReadBackBufferSize = 20000;
inline constexpr std::size_t kParamTableRows = 16;

// The one application title, caption of every message box.
inline constexpr const char* kAppTitle = "Velunor Downloader";

struct DmValue {
  std::int32_t dm = 0;
  std::int32_t value = -1;   // -1: the read failed
};

// One option of a configuration page.
struct ConfigItem {
  std::string text;          // empty for a slot without an option
  std::int32_t value = -1;   // -1 for a slot without an option
};

enum ConfigPageKind : std::int32_t { OneOf = 1, BitSet = 2 };

struct ConfigPage {
  std::string title;
  std::string description;
  std::int32_t selected = -1;
  std::int32_t value = 0;
  std::int32_t kind = OneOf;
  std::array<ConfigItem, 6> items;
};

inline constexpr int kConfigPageCount = 8;
using ConfigPageTable = std::array<ConfigPage, kConfigPageCount>;

// Page indexes of ConfigPages.
inline constexpr int kModelPage = 0;
inline constexpr int kHandlerPage = 1;
inline constexpr int kTypePage = 2;
inline constexpr int kGatePage = 3;
inline constexpr int kSpeedPage = 4;
inline constexpr int kStationPage = 5;
inline constexpr int kGasPage = 6;
inline constexpr int kResultPage = 7;

// The fixed table of the configuration pages, every page cleared.
ConfigPageTable InitialConfigPages();

// A page without a choice: selected -1, value 0.
void ClearPage(ConfigPage& page);

// A setting the COD file replaces in a default update: the value the instrument holds (-1:
// it could not be read) and the value the file loads instead. Relay words are 16 flags.
struct ReplacedValue {
  std::string name;            // "DM22", "T48", "3100-3115"
  std::int32_t instrument = -1;
  std::int32_t file = 0;
  bool relayWord = false;
};

struct ParamEntry {
  std::string name;
  int matchIndex = -1;
  int value = -1;
  int defaultValue = 0;
};

// The DM words carried over, in the order they are read.
inline constexpr const std::array<std::int32_t, kCarriedDmCount>& kCarriedDmNumbers = kHostPlc.carriedDms;

std::array<DmValue, kCarriedDmCount> InitialCarriedDms();

// The port and the buffers of the PLC link (written by plc/).
struct LinkFields {
  // The port of the run, as the wizard took it from the port box or the service download
  // and the verify were given it: what a run record and a silent PLC's box name.
  std::string portName;
  // The ports the port page last offered, in its order (none when none was free): what the
  // port box listed then, kept while the box lists the operators.
  std::vector<std::string> offeredPorts;
  std::unique_ptr<SerialPort> portHandle;    // null is the invalid handle
  std::vector<std::uint8_t> ReplyBuffer;     // kReplyBufferSize bytes
  std::vector<std::uint8_t> ReadBackBuffer;  // kReadBackBufferSize bytes
  std::size_t readBackLength = 0;
  // Whether ReadBackBuffer holds a whole, sound read-back of the current preparation (set
  // by the read-back, cleared when a preparation or a verify begins).
  bool readBackWhole = false;
  // Whether that read-back was put together from the sound packets of several attempts.
  bool readBackAssembled = false;
  // The text commands' pace (plc/TextCommands.h): how long a command waits for the first
  // byte of its reply (raised once the PLC is seen answering later), whether the reply of
  // the last command is still on its way and when that command went out, and whether the
  // PLC let a reply go unanswered even after the late wait.
  std::uint32_t textReplyWaitMs = 100;
  bool textReplyOutstanding = false;
  std::uint32_t textCommandTick = 0;
  bool textPlcSilent = false;
  // The longest a text reply's first byte has taken (ms): a line with a delay of its own (a
  // device server across a network) shows here, and the block protocol's short waits
  // follow it (plc/BlockProtocol.h).
  std::uint32_t textReplyLatencyMs = 0;
  bool lineDelayNoted = false;   // the lengthened waits have been said in the log
  // The watch on a hopeless line (plc/BlockProtocol.h): whether the PLC has answered
  // anything, the longest a block acknowledgement took (ms), how many block exchanges in a
  // row it left unanswered, and why the line was given up (empty while it is not).
  bool plcHeard = false;
  std::uint32_t blockReplyLatencyMs = 0;
  int unansweredExchanges = 0;
  std::string lineLostText;
};

// The wizard's position and what the operator entered (written by app/).
struct WizardFields {
  WizardState wizardState = WizardState::Port;
  std::string operatorName;
  // Serial number dialog.
  std::int32_t enteredSerial = 0;
  std::string customerText;
  std::string commentText;
  // Configuration wizard.
  ConfigPageTable ConfigPages;
  int currentPage = 0;
  std::uint16_t flagWord3000 = 0;
  std::uint16_t flagWord3100 = 0;
  std::string flagsText;
};

// What the preparation read from the PLC (written by update/ and the read-back).
struct PlcReadings {
  std::int32_t serialNumber = 0;
  std::array<DmValue, kCarriedDmCount> carriedDms;
  std::int32_t plcWord3000 = 0;    // DM100, -1 when it could not be read
  std::int32_t plcWord3100 = 0;    // relays 3100-3115, -1 when one could not be read
  std::int32_t t48Preset = 0;
  std::int32_t errorCount = 0;     // of the last read-back
  std::int32_t warningCount = 0;
};

// The COD file, the program image made from it and its changes (written by image/ and update/).
struct ImageFields {
  // Program's own path, split; the autostart COD path formed from it.
  std::string exeDrive;
  std::string exeFolder;
  std::string autostartPath;
  std::string codFilePath;
  std::vector<std::uint8_t> ProgramImage;    // kProgramImageSize bytes
  std::int32_t codByteCount = 0;
  std::string ChangeList;
  // Whether the transfer page ends its list with the "Press Transfer" hint; the hint is
  // no change of the program, so it is kept apart from the ChangeList.
  bool transferHint = false;
  // What a default update replaces in the instrument, in the order listed.
  std::vector<ReplacedValue> replaced;
  // Parameter editor.
  std::array<ParamEntry, kParamTableRows> ParamTable;
  int paramCount = 0;
  // The modified COD file of a production run (image/ProductionRecord.h): where this run
  // wrote it under its pending name, where it became the instrument's record, and why it
  // could not be saved or made the record. Each empty while it does not apply.
  std::string pendingCodPath;
  std::string savedCodPath;
  std::string codSaveProblem;
  // The backup of the instrument's program this preparation saved before the transfer
  // (update/ProgramBackup.h) and its SHA-256; empty while none was saved, with the reason
  // none was in backupProblem (empty in production mode, which saves none).
  std::string backupPath;
  std::string backupSha256;
  std::string backupProblem;
  // The preparation's read-back equals the sealed image: the PLC already holds exactly the
  // program that would be sent.
  bool plcHoldsImage = false;
};

// The report, the log and what the event sink shows (written by log/).
struct ReportFields {
  std::string ReportBody;
  std::string reportFolder;                  // the root folder until a model folder is used
  std::string reportPath;                    // a report this run wrote; empty while none
  std::string reportSaveProblem;             // why the final report could not be saved
  std::int32_t progressPosition = 0;
  // While answerMeterEnd is 0 or more, the receive phase sets the progress position by the
  // answer bytes received: answerMeterStart at none, answerMeterEnd at as many as the
  // answer's length field (its bytes 3 and 4) says (the read-back).
  std::int32_t answerMeterStart = 0;
  std::int32_t answerMeterEnd = -1;
  std::string statusText;                    // what the event sink last put on the status line
  std::FILE* logStream = nullptr;
  // The log file's name in the root folder; a station gives each unit its own.
  std::string logFileName = "updater.log";
  // The line that opens this run's part of the log (time, version, command line), written
  // before its first line and then cleared; empty: none (log/EventLog.h).
  std::string logRunHeader;
  std::string settingsProblem;               // the settings store's problem last logged
};

// How far the transfer has brought the PLC, each step noted as it is taken: what a run that
// is interrupted on the way says of the PLC's state.
enum class TransferStage {
  NotBegun,
  Begun,            // the transfer's first exchange
  StopSent,         // the stop command is under way
  PlcStopped,       // the stop exchange ended
  WriteSent,        // the program write is under way
  ProgramWritten,   // the PLC confirmed the new program
  PlcStarted,       // the start command went out
  Recorded,         // the final check passed and the run's records are written: what is left
                    // is the closing, which a signal may cut short without changing the ending
};

// How the run ends and its record (runs.jsonl in the root folder; written by update/ and app/).
struct RecordFields {
  bool updateSucceeded = false;
  std::string runStartedAt;          // UTC, ISO 8601; empty while no run is recorded
  std::uint32_t runStartTick = 0;
  std::string runOutcome;            // short machine word, set where the run ends early
  std::string runCause;              // what stopped the run, noted where it was met
  std::vector<std::string> fileProblems;   // files of this run that could not be written
  int readBackAttempts = 0;          // read-backs of the PLC's program run in this run
  int writeAttempts = 0;             // program writes sent in this run
  bool stopConfirmed = false;        // the PLC took the transfer's stop command soundly
  std::string plcState;              // the PLC's state when a run ended short of its goal
  // The verify after write (update/VerifyAfterWrite.h): "same", "differs", "unreadable";
  // empty when none was made.
  std::string verifyAfter;
  TransferStage transferStage = TransferStage::NotBegun;
  std::string runRecord;             // the last record made (one JSON object)
  std::string recordedOutcome;       // the outcome word of that record
  std::string runRecordProblem;      // why it could not be appended; empty when it was
  std::string restoreFacts;          // a restore's "restore" field (JSON object); empty: null
};

struct SessionState {
  SessionState();
  ~SessionState();
  SessionState(const SessionState&) = delete;
  SessionState& operator=(const SessionState&) = delete;

  LinkFields link;
  RunOptions options;   // core/RunOptions.h
  WizardFields wizard;
  PlcReadings readings;
  ImageFields image;
  ReportFields report;
  RecordFields record;
};

// Clears every configuration page and puts the configuration wizard on page 0.
void ResetConfigPages(SessionState& state);

// Notes what stopped the run, in the words the operator was shown. The first cause noted in
// a run stands: what follows a failure (a later status text) never takes its place.
void NoteRunCause(SessionState& state, std::string_view cause);

// Notes a file of the run that could not be written ("Settings not saved: ..."), once.
void NoteFileProblem(SessionState& state, const std::string& problem);

}  // namespace velunor
