// src/app/CommonOptions.h
//
// The options every program takes, in one table: --port (-p), --log, --production,
// --keep-settings, --no-retry, --attempts, --capture, --quiet (-q), --verbose (-v), --version and
// --help (-h). A
// program parses its command line with this table followed by its own options, so each
// shared name means the same in every program. The capture rule is here as well, without
// reading the environment: the caller passes $VELUNOR_CAPTURE in.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/CommandLine.h"
#include "core/RunOptions.h"

namespace velunor {

struct CommonOptions {
  std::optional<std::string> port;      // preselected on the port page
  std::optional<std::string> capture;   // file recording the line
  // --log, --production, --keep-settings and --no-retry set the run's own options here; the
  // program hands them to its Run as they are (launch/Run.h).
  RunOptions run;
  std::optional<std::string> attempts;  // --attempts N as typed; TakeCommonValues takes it into run
  std::optional<std::string> language;  // --lang en|de as typed; TakeCommonValues takes it into run
  bool quiet = false;                   // errors and the final line only
  bool verbose = false;                 // each log event on standard error as it happens
  bool version = false;
  bool help = false;
};

struct CommonParseResult {
  CommonOptions options;
  std::string error;   // empty when the command line is right
};

// The usage error of a --port that names a network port wrongly ("rfc2217://host" without
// a port, port 0 or above 65535, an unknown form after the scheme); empty for any other name.
// Such a name can never open, so it is refused before anything is opened.
std::string PortNameUsageError(const std::string& name);

// The bound of --attempts and of the Options box's "Write attempts".
inline constexpr int kMostWriteAttempts = 10;

// A number of program writes as typed (--attempts, the Options box): a whole number from 1
// to kMostWriteAttempts, blanks around it aside; 0 for anything else.
int ParseWriteAttempts(std::string_view text);

// The number --attempts gives, 0 when it is not given or not one ParseWriteAttempts takes.
int WriteAttemptsOption(const CommonOptions& options);

// Takes the shared options' values into the run's options (--attempts N into
// run.writeAttempts) and says what is wrong with them beyond their spelling; empty when
// nothing.
std::string TakeCommonValues(CommonOptions& options);

// The command line of a program that takes the shared options and no others (the two
// desktops). Parsing never exits; wrong usage comes back as the error text.
CommonParseResult ParseCommonOptions(const std::vector<std::string>& arguments);

// The shared options, pointing into `options`, followed by the program's own.
std::vector<CommandLineOption> WithCommonOptions(CommonOptions& options,
                                                 std::span<const CommandLineOption> own = {});

// The file the line is recorded into: --capture FILE when given, else `captureVariable`
// ($VELUNOR_CAPTURE, may be null). Empty means no capture, so "--capture=" turns off a
// capture the environment asks for.
std::string CapturePath(const CommonOptions& options, const char* captureVariable);

}  // namespace velunor
