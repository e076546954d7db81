// src/log/Settings.h
//
// ReadSetting and WriteSetting over the session's SettingsStore. They live in the lowest
// layer that can log, since a failed read is logged.
// ReadSetting gives the empty text when the value is missing or does not fit the capacity
// (which counts a terminator, as the original fixed buffers did: a value of capacity - 1
// characters is the longest that fits). A value that does not fit logs "Registry operation
// error" / "Read" at level 2; a missing one, as every setting is on a first start, is no
// fault of the store and logs "Setting not stored" with its name at level 2.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velunor {

struct Session;

inline constexpr const char* kSettingNotStored = "Setting not stored";
// A problem of the store (SettingsStore::Problem) is logged as "Settings" at level 2 when
// it first shows and whenever it changes; the run goes on without the settings it cannot keep.
inline constexpr const char* kSettingsProblemKey = "Settings";

std::string ReadSetting(Session& session, const std::string& name, std::size_t capacity);
void WriteSetting(Session& session, const std::string& name, const std::string& value);

}  // namespace velunor
