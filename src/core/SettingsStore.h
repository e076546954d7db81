// src/core/SettingsStore.h
//
// The persistent named string values (last port, operators, last customer and comment).
// Get gives the stored value or nothing when the name is missing or the store cannot be
// read; Put stores a value and replaces the whole store at once. A setting that cannot be
// written is lost, as the callers expect; WriteProblem says why the last Put failed (empty
// when it stored its value, or when the store cannot tell), so the run can report it, and
// Problem says in one line why the last Get or Put could not keep the settings (empty when
// it could), for the log and the operator.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace velunor {

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  virtual std::optional<std::string> Get(const std::string& name) = 0;
  virtual void Put(const std::string& name, const std::string& value) = 0;
  virtual std::string WriteProblem() const { return {}; }
  virtual std::string Problem() const { return {}; }
};

// A store in memory, for tests and for a run without a settings file.
class MemorySettingsStore final : public SettingsStore {
 public:
  std::optional<std::string> Get(const std::string& name) override;
  void Put(const std::string& name, const std::string& value) override;
  std::map<std::string, std::string> values;
};

}  // namespace velunor
