#include "SyntheticCod.h"

#include <algorithm>
#include <utility>

namespace velunor {

namespace {

bool FillerMustAvoid(std::uint8_t b) {
  return b == 0x17 || b == 0x18 || b == 0x98 || b == 0x75 || b == 0x2E || b == 0x23 ||
         b == 0x91;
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
    if (FillerMustAvoid(v)) v ^= 0x40;
    b = v;
  }
  if (n > 0) file[0] = leadingByte;
  if (n > kT48Offset + 1) {
    file[kT48Offset] = Hi(t48);
    file[kT48Offset + 1] = Lo(t48);
  }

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
  for (Item& item : items) {
    if (item.requested < 0 || !fits(item.requested, item.bytes.size())) continue;
    std::copy(item.bytes.begin(), item.bytes.end(), file.begin() + item.requested);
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
    std::copy(item.bytes.begin(), item.bytes.end(), file.begin() + cursor);
    *item.built = cursor;
    cursor += kSlotSize;
  }
  return file;
}

}  // namespace velunor
