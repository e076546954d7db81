// src/update/VerifyAfterWrite.h
//
// The check after a write (state.options.verifyAfter): once the PLC has passed the final
// test, its program is read back with the read-back of the preparation (repeated as that one
// is) and compared, byte for byte, with the program of the image that was sent. Only a
// read-back that is whole and sound (every packet passed its tests, the length field and the
// 16-bit sum agree) gives a verdict; anything else is "unreadable". The verdict is left in
// state.record.verifyAfter; the preparation's read-back counts (errors, warnings) stay as
// they were and the attempts of this read-back are added to the run's.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace velunor {

struct Session;

enum class WriteCheck { Same, Differs, Unreadable };

inline constexpr const char* kVerifyAfterSame = "same";
inline constexpr const char* kVerifyAfterDiffers = "differs";
inline constexpr const char* kVerifyAfterUnreadable = "unreadable";
inline constexpr const char* kVerifyAfterStatus = "Verifying the program written...";
inline constexpr const char* kVerifyAfterUnreadableText =
    "Verify after write: the program could not be read back whole and sound";
inline constexpr const char* kVerifyAfterSameText = "Verify after write: the PLC holds the program sent";

// A run of differing bytes, COD file offsets (the program's first byte is offset 1), both
// included.
struct OffsetRange {
  int first = 0;
  int last = 0;
};

// The ranges where `held` differs from `sent` (both program bytes without the COD file's
// leading byte); a byte only one of them has differs.
std::vector<OffsetRange> DifferingRanges(std::span<const std::uint8_t> sent,
                                         std::span<const std::uint8_t> held);

// "Verify after write: the PLC holds other bytes at 0x0123-0x0130, 0x0400" (at most
// kNamedRanges ranges, then "and N more").
inline constexpr std::size_t kNamedRanges = 8;
std::string DifferingRangesText(const std::vector<OffsetRange>& ranges);

// Reads the PLC's program back on the run's port and judges it against the image sent;
// `text` says the verdict in one line.
WriteCheck VerifyAfterWrite(Session& session, std::string& text);

}  // namespace velunor
