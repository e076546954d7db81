#include "sim/SyntheticCod.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <utility>

namespace velunor {

namespace {

// The bytes the searched patterns are made of (besides the wildcards and DM code bytes).
constexpr std::uint8_t kPatternBytes[] = {0x17, 0x18, 0x98, 0x75, 0x2E, 0x23, 0x91};

bool FillerMustAvoid(std::uint8_t b) {
  return std::find(std::begin(kPatternBytes), std::end(kPatternBytes), b) !=
         std::end(kPatternBytes);
}

// Changes a pattern byte into one that no pattern holds.
std::uint8_t Defuse(std::uint8_t b) { return static_cast<std::uint8_t>(b ^ 0x40); }

// Where the image (frame head, then file bytes 1 ..) lines up into the start of a searched
// pattern that is no item of the file, one filler byte of it is defused. Every searched
// pattern is a 0x17 or 0x18 with 0x75 three bytes on (the serial forms and all DM loads), or
// a 0x98 with 0x2E 0x91 three bytes on (the relay words). `fixed` marks file bytes that are
// not filler; `itemStarts` the file offsets where items begin.
void DefuseAccidentalPatterns(std::vector<std::uint8_t>& file, const std::vector<bool>& fixed,
                              const std::vector<int>& itemStarts) {
  const int n = static_cast<int>(file.size());
  if (n < 1) return;
  const std::uint8_t head[4] = {0x30, 0x01, static_cast<std::uint8_t>(((n - 1) >> 8) & 0xFF),
                                static_cast<std::uint8_t>((n - 1) & 0xFF)};
  const int imageSize = n + 3;   // head, then file offsets 1 .. n-1
  auto at = [&](int j) { return j < 4 ? head[j] : file[static_cast<std::size_t>(j - 3)]; };
  auto filler = [&](int j) { return j >= 4 && j < imageSize && !fixed[static_cast<std::size_t>(j - 3)]; };
  for (int j = 0; j + 3 < imageSize; ++j) {
    const std::uint8_t first = at(j);
    const bool load = (first == 0x17 || first == 0x18) && at(j + 3) == 0x75;
    const bool relay = first == 0x98 && j + 4 < imageSize && at(j + 3) == 0x2E && at(j + 4) == 0x91;
    if (!load && !relay) continue;
    if (j >= 4 && std::find(itemStarts.begin(), itemStarts.end(), j - 3) != itemStarts.end()) continue;
    // A load's byte four on is its DM code: changing it would only make it load another DM.
    const int candidates[3] = {j + 3, j, relay ? j + 4 : -1};
    for (const int k : candidates) {
      if (filler(k)) {
        file[static_cast<std::size_t>(k - 3)] = Defuse(file[static_cast<std::size_t>(k - 3)]);
        break;
      }
    }
  }
}

std::uint8_t Hi(std::uint16_t w) { return static_cast<std::uint8_t>(w >> 8); }
std::uint8_t Lo(std::uint16_t w) { return static_cast<std::uint8_t>(w & 0xFF); }

std::vector<std::uint8_t> SerialBytes(SerialForm form, std::uint16_t serial) {
  const std::uint8_t op = (form == SerialForm::Op17Dm109 || form == SerialForm::Op17Dm9) ? 0x17 : 0x18;
  const std::uint8_t dm = (form == SerialForm::Op17Dm109 || form == SerialForm::Op18Dm109) ? 0x9D : 0x39;
  return {op, Hi(serial), Lo(serial), 0x75, dm, 0x2E};
}

std::vector<std::uint8_t> DmBytes(int dm, std::uint16_t value, DmForm form) {
  const auto d = static_cast<std::uint8_t>((dm + 0x30) & 0xFF);
  const std::uint8_t tail = form == DmForm::Tail2E   ? 0x2E
                            : form == DmForm::Tail23 ? 0x23
                                                     : SyntheticCod::kBareTail;
  return {0x17, Hi(value), Lo(value), 0x75, d, tail};
}

std::vector<std::uint8_t> RelayBytes(std::uint16_t word, std::uint16_t firstRelay) {
  return {0x98, Hi(word), Lo(word), 0x2E, 0x91, Hi(firstRelay), Lo(firstRelay)};
}

struct Item {
  std::vector<std::uint8_t> bytes;
  int requested;   // -1: default slot
  int* built;
};

}  // namespace

SyntheticCod::SyntheticCod() {
  for (int dm : kStandardDms) dms[dm] = DefaultDmValue(dm);
}

int SyntheticCod::DmOffset(int dm) const {
  auto found = builtDms_.find(dm);
  return found == builtDms_.end() ? -1 : found->second;
}

std::vector<std::uint8_t> SyntheticCod::Build() {
  const int n = std::max(size, 0);
  std::vector<std::uint8_t> file(static_cast<std::size_t>(n));
  std::uint32_t state = fillerSeed * 2654435761u + 12345u;
  for (auto& b : file) {
    state = state * 1103515245u + 12345u;
    auto v = static_cast<std::uint8_t>(state >> 16);
    if (patternBytesInFiller && (state >> 8) % 4 == 0) {
      v = kPatternBytes[(state >> 24) % std::size(kPatternBytes)];
    } else if (FillerMustAvoid(v)) {
      v = Defuse(v);
    }
    b = v;
  }
  std::vector<bool> fixed(static_cast<std::size_t>(n), false);
  std::vector<int> itemStarts;
  auto put = [&](int offset, std::span<const std::uint8_t> bytes) {
    for (std::size_t k = 0; k < bytes.size() && offset + static_cast<int>(k) < n; ++k) {
      file[static_cast<std::size_t>(offset) + k] = bytes[k];
      fixed[static_cast<std::size_t>(offset) + k] = true;
    }
  };
  if (n > 0) put(0, std::span<const std::uint8_t>(&leadingByte, 1));
  if (n > kT48Offset + 1) {
    const std::uint8_t word[2] = {Hi(t48), Lo(t48)};
    put(kT48Offset, word);
  }
  if (n > 1) put(1, headBytes);

  builtSerial_ = builtRelay3000_ = builtRelay3100_ = -1;
  builtDms_.clear();
  std::vector<Item> items;
  if (serialForm != SerialForm::None) {
    items.push_back({SerialBytes(serialForm, serial), serialOffset, &builtSerial_});
  }
  for (const auto& [dm, value] : dms) {
    auto form = dmForms.find(dm);
    auto offset = dmOffsets.find(dm);
    builtDms_[dm] = -1;
    items.push_back({DmBytes(dm, value, form == dmForms.end() ? DmForm::Tail2E : form->second),
                     offset == dmOffsets.end() ? -1 : offset->second, &builtDms_[dm]});
  }
  if (hasRelay3000) items.push_back({RelayBytes(relay3000, 3000), relay3000Offset, &builtRelay3000_});
  if (hasRelay3100) items.push_back({RelayBytes(relay3100, 3100), relay3100Offset, &builtRelay3100_});

  auto fits = [n](int offset, std::size_t length) {
    return offset >= 1 && offset + static_cast<int>(length) <= n;
  };
  // Placed items first; their bytes are kept out of the default slots.
  std::vector<std::pair<int, int>> taken;   // [begin, end)
  if (!headBytes.empty()) taken.emplace_back(1, 1 + static_cast<int>(headBytes.size()));
  for (Item& item : items) {
    if (item.requested < 0 || !fits(item.requested, item.bytes.size())) continue;
    put(item.requested, item.bytes);
    itemStarts.push_back(item.requested);
    *item.built = item.requested;
    taken.emplace_back(item.requested, item.requested + static_cast<int>(item.bytes.size()));
  }
  int cursor = kFirstSlotOffset;
  for (Item& item : items) {
    if (item.requested >= 0) continue;
    const int length = static_cast<int>(item.bytes.size());
    auto clashes = [&](int at) {
      for (const auto& [begin, end] : taken) {
        if (at < end + 1 && begin < at + length + 1) return true;   // one byte apart at least
      }
      return false;
    };
    while (clashes(cursor)) ++cursor;
    if (!fits(cursor, item.bytes.size())) break;
    put(cursor, item.bytes);
    itemStarts.push_back(cursor);
    *item.built = cursor;
    cursor += kSlotSize;
  }
  DefuseAccidentalPatterns(file, fixed, itemStarts);
  return file;
}

}  // namespace velunor
