// Fuzz target: a COD file of arbitrary contents through loading and every patch step, as
// the preparation and the production save run them: LoadCodFile, PatchSerialNumber (the
// operator's answer from the input), CarryOverSettings, PatchRelayWords, BuildParamTable,
// the parameter dialog (typed texts from the input), ApplyParamTable, SealImage,
// CompareWithReadBack and SaveModifiedCod in production mode into a temporary folder.
//
// Input: 16 option bytes, then the file's contents.
//   0  flags: 0x01 production mode, 0x02 assign serial, 0x04 overwrite settings,
//      0x08 log to a file, 0x10 model with the lower carrousel (11 parameter rows),
//      0x20 read-back equal to the frame, 0x40 no desktop, 0x80 the dialog is cancelled
//   1  serial number: one of a table of edge values, or bytes 2-3 (12: unsigned, 13: signed)
//   4  answers to the serial question and the folder box (2 bits each: Yes, No, Cancel, OK)
//   5  read failures: 0x01 word 3000, 0x02 T48, 0x04 every carried DM, 0x08 DM20 only,
//      0x10 the read-back differs at the index in byte 15
//   6-7 word 3000, 8-9 word 3100, 10-11 T48 preset and the carried DMs' base value
//   12 typed text form for the dialog rows, 13-14 typed value base, 15 see byte 5
//
// Properties: loading succeeds exactly for 1..19,994 bytes and copies them behind the frame
// head; no step writes outside the frame; the ChangeList and ReportBody stay within their
// capacities; the seal is the sum of the program bytes; the saved file is the leading byte
// and the sealed program bytes.

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "TempDir.h"
#include "TestSession.h"
#include "core/ControlIds.h"
#include "image/CarryOver.h"
#include "image/CodFile.h"
#include "image/ModelFolders.h"
#include "image/ParamEditor.h"
#include "update/EditParameters.h"
#include "update/SaveModifiedCod.h"
#include "update/SerialNumberQuestion.h"

using namespace velunor;

namespace {

constexpr std::int32_t kSerialEdges[] = {-5, 0, 1, 999, 5555, 5999, 9999, 10000, 12000,
                                         INT_MAX, INT_MIN, -1};
constexpr int kAnswers[4] = {kIdYes, kIdNo, kIdCancel, kIdOk};

std::string TypedText(std::uint8_t form, int value, int row) {
  switch (form % 8) {
    case 0: return std::to_string(value + row);
    case 1: return std::to_string(value) + "x" + std::to_string(row);
    case 2: return " -" + std::to_string(value);
    case 3: return std::string(200, '9');
    case 4: return "";
    case 5: return "+" + std::string(40, '0') + "7";
    case 6: return std::string("\x01\xff-", 3) + std::to_string(row);
    default: return "-99999999999999";
  }
}

// The 16-bit sum of the program bytes, image indices 4 .. N+2.
FUZZ_UNTRACED std::uint16_t ProgramSum(const std::vector<std::uint8_t>& image, int n) {
  std::uint32_t sum = 0;
  for (int k = 4; k <= n + 2; ++k) sum += image[static_cast<std::size_t>(k)];
  return static_cast<std::uint16_t>(sum & 0xFFFF);
}

FUZZ_UNTRACED bool SameBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::UseMemoryTempFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ByteReader input(data, size);
  std::uint8_t option[16];
  for (auto& byte : option) byte = input.Byte();
  const auto file = input.Rest();

  test::TestSession t;
  fuzz::FuzzDesktop desktop;
  SessionState& state = t.state();
  const std::uint8_t flags = option[0];
  state.options.productionMode = (flags & 0x01) != 0;
  state.options.assignSerial = (flags & 0x02) != 0;
  state.options.overwriteSettings = (flags & 0x04) != 0;
  if ((flags & 0x10) != 0) state.wizard.ConfigPages[0].value = 4;
  fuzz::ApplySessionChoice(t, desktop, {.noDesktop = (flags & 0x40) != 0,
                                         .logToFile = (flags & 0x08) != 0});

  const std::uint16_t word23 = static_cast<std::uint16_t>(option[2] << 8 | option[3]);
  const std::uint8_t serialChoice = option[1] % 14;
  state.readings.serialNumber = serialChoice < 12   ? kSerialEdges[serialChoice]
                       : serialChoice == 12 ? static_cast<std::int32_t>(word23)
                                            : static_cast<std::int16_t>(word23);
  desktop.answers.push_back(kAnswers[option[4] & 3]);
  desktop.answers.push_back(kAnswers[(option[4] >> 2) & 3]);
  desktop.fallback = kAnswers[(option[4] >> 4) & 3];

  const std::uint8_t failures = option[5];
  const std::int32_t word3000 = (failures & 0x01) != 0 ? -1 : (option[6] << 8 | option[7]);
  const std::int32_t word3100 = option[8] << 8 | option[9];
  const std::uint16_t base = static_cast<std::uint16_t>(option[10] << 8 | option[11]);
  state.readings.t48Preset = (failures & 0x02) != 0 ? -1 : base;
  for (std::size_t k = 0; k < state.readings.carriedDms.size(); ++k) {
    DmValue& carried = state.readings.carriedDms[k];
    const bool failed = (failures & 0x04) != 0 || ((failures & 0x08) != 0 && carried.dm == 20);
    carried.value = failed ? -1 : static_cast<std::uint16_t>(base + 13 * k);
  }
  const int typedBase = static_cast<std::int16_t>(option[13] << 8 | option[14]);
  desktop.dialogScript = [&](DialogModel& dialog) {
    if ((flags & 0x80) != 0) {
      dialog.Command(kParamMoreInfoId);
      dialog.Command(kParamCancelId);
      return;
    }
    for (int r = 0; r < state.image.paramCount; ++r) {
      dialog.SetText(kParamEditIdBase + r, TypedText(option[12], typedBase, r));
    }
    dialog.Command(kParamNextId);
  };

  // The COD file in the program folder, which is also where the model folders go.
  const std::string path = t.ProgramFile("FUZZ.COD");
  test::WriteFileBytes(path, std::string(reinterpret_cast<const char*>(file.data()), file.size()));
  state.image.codFilePath = path;
  state.image.exeDrive = "";
  state.image.exeFolder = t.programDir.path();

  const bool loaded = LoadCodFile(t.session);
  FUZZ_CHECK(loaded == (file.size() >= 1 && file.size() <= static_cast<std::size_t>(kMaxCodFileSize)));
  FUZZ_CHECK(state.image.ProgramImage.size() == kProgramImageSize);
  if (!loaded) return 0;
  const int n = state.image.codByteCount;
  FUZZ_CHECK(n == static_cast<int>(file.size()));
  FUZZ_CHECK(state.image.ProgramImage[0] == 0x30 && state.image.ProgramImage[1] == 0x01);
  FUZZ_CHECK(ImageWord(state, 2) == n - 1);
  // The leading byte's place, index 3, holds the low byte of the length.
  FUZZ_CHECK(SameBytes(file.subspan(1), std::span(state.image.ProgramImage).subspan(4, file.size() - 1)));

  PatchSerialNumber(t.session);
  CarryOverSettings(t.session);
  PatchRelayWords(t.session, word3000, word3100);
  BuildParamTable(t.session);
  FUZZ_CHECK(state.image.paramCount >= 1 && static_cast<std::size_t>(state.image.paramCount) <= kParamTableRows);
  EditParameters(t.session);
  ApplyParamTable(t.session);
  SealImage(t.session);

  // Nothing is written past the seal, at image indices N+3 and N+4.
  FUZZ_CHECK(fuzz::AllBytesAre(std::span(state.image.ProgramImage).subspan(static_cast<std::size_t>(n) + 5), 0));
  FUZZ_CHECK(ImageWord(state, n + 3) == ProgramSum(state.image.ProgramImage, n));
  FUZZ_CHECK(state.image.ProgramImage[0] == 0x30 && state.image.ProgramImage[1] == 0x01);
  FUZZ_CHECK(ImageWord(state, 2) == n - 1);

  // The read-back layout: one byte before the frame's bytes from index 1 on.
  const bool sameReadBack = (flags & 0x20) != 0;
  // Only a whole read-back of this preparation is compared; the fuzzed one counts as such.
  state.link.readBackWhole = sameReadBack;
  if (sameReadBack) {
    for (int j = 1; j <= n + 4; ++j) state.link.ReadBackBuffer[j + 1] = state.image.ProgramImage[j];
    if ((failures & 0x10) != 0) {
      const int j = 1 + option[15] % (n + 4);
      state.link.ReadBackBuffer[j + 1] ^= 0x01;
    }
  }
  const std::size_t reportBefore = state.report.ReportBody.size();
  CompareWithReadBack(t.session);
  const bool toldIdentical = state.report.ReportBody.find("New PLC program is identical to old", reportBefore) !=
                             std::string::npos;
  if (state.report.ReportBody.size() < kReportBodyCapacity) {
    FUZZ_CHECK(toldIdentical == (sameReadBack && (failures & 0x10) == 0));
  }

  state.options.productionMode = true;
  const bool saved = SaveModifiedCod(t.session);
  FUZZ_CHECK(saved);   // the folder exists or is made inside the temporary folder
  // Saved under its pending name until the PLC is ready with it.
  const std::string savedPath = state.image.exeFolder + ModelFolderName(state.readings.serialNumber) + "KVR_" +
                                std::to_string(state.readings.serialNumber) + ".pending.COD";
  FUZZ_CHECK(state.image.pendingCodPath == savedPath);
  const std::string bytes = test::ReadFileBytes(savedPath);
  FUZZ_CHECK(bytes.size() == static_cast<std::size_t>(n));
  FUZZ_CHECK(static_cast<std::uint8_t>(bytes[0]) == 0x02);
  FUZZ_CHECK(SameBytes(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()).subspan(1),
                       std::span(state.image.ProgramImage).subspan(4, bytes.size() - 1)));

  FUZZ_CHECK(state.image.ChangeList.size() <= kChangeListCapacity);
  FUZZ_CHECK(state.report.ReportBody.size() <= kReportBodyCapacity);
  FUZZ_CHECK(state.link.ReadBackBuffer.size() == kReadBackBufferSize);
  return 0;
}
