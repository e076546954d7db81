// src/core/PortBox.h
//
// What the main window's port box holds when a desktop keeps it in memory rather than in a
// widget: the drop-down list and the text of the edit field. Select fills the field with
// an entry; an index outside the list changes nothing. Clear empties the list and leaves
// the field as it is.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velunor {

struct PortBox {
  std::vector<std::string> items;
  std::string text;

  void Clear() { items.clear(); }
  int Add(std::string_view item) {   // index of the new entry
    items.emplace_back(item);
    return static_cast<int>(items.size()) - 1;
  }
  void Select(int index) {
    if (index >= 0 && index < static_cast<int>(items.size())) text = items[index];
  }
};

}  // namespace velunor
