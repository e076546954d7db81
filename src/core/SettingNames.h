// src/core/SettingNames.h
//
// The names of the values kept in the settings store between runs. They are the store's
// keys on every platform (settings file lines, registry values), so a name, once written,
// never changes.
#pragma once

#include <string>

namespace velunor::setting {

inline constexpr const char* kLastPort = "Last Port";
inline constexpr const char* kLastOperator = "Last Operator";
inline constexpr const char* kLastCustomer = "Last Customer";
inline constexpr const char* kLastComment = "Last Comment";
inline constexpr const char* kServiceCode = "Service Code";
inline constexpr const char* kRepeatExchanges = "Repeat Failed Exchanges";   // "0" turns it off
inline constexpr const char* kWriteAttempts = "Write Attempts";   // 1 to 10; else 3
inline constexpr const char* kVerifyAfterWrite = "Verify After Write";      // "1" turns it on
inline constexpr const char* kSkipIdentical = "Skip Identical Program";     // "1" turns it on
inline constexpr const char* kLanguage = "Language";   // "en" or "de"; else the system's

// The operator list: "Operator 0", "Operator 1", ..., read up to the first one missing.
inline std::string Operator(int index) { return "Operator " + std::to_string(index); }

}  // namespace velunor::setting
