// The settings stores behind SettingsStore: in memory (the runner's, kept across its restarts
// like the committed save), and one JSON object in a medium of text (a file beside the save on
// the desktop, a localStorage item in the browser).
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/json/json_reader.h"
#include "engine/store/item_store.h"
#include "platform/settings_store.h"

namespace outpost::engine {

using SettingValue = std::variant<bool, double>;
using SettingValues = std::map<std::string, SettingValue, std::less<>>;

class MemorySettings : public SettingsStore {
 public:
  virtual ~MemorySettings() = default;
  bool GetFlag(std::string_view name, bool fallback) const override;
  double GetNumber(std::string_view name, double fallback) const override;
  void SetFlag(std::string_view name, bool value) override { Set(name, value); }
  void SetNumber(std::string_view name, double value) override { Set(name, value); }

  const SettingValues& values() const { return values_; }

 protected:
  /// Called after a value changed.
  virtual void Changed() {}
  SettingValues values_;

 private:
  void Set(std::string_view name, SettingValue value);
};

/// {"sound": true, "volume": 0.8}, names in order.
std::string EncodeSettings(const SettingValues& values);
/// Every member that is a flag or a number; each other member, or a text that is not a JSON
/// object at all, adds a problem under `file`.
SettingValues DecodeSettings(std::string_view text, const std::string& file,
                             std::vector<Problem>& problems);

/// Where a settings text lives. Every method says what went wrong in `why`.
class SettingsMedium {
 public:
  virtual ~SettingsMedium() = default;
  /// The name for messages: a file's path, a browser item's name.
  virtual std::string Where() const = 0;
  /// The text; nothing with `why` empty when there is none yet.
  virtual std::optional<std::string> Read(std::string& why) = 0;
  /// Replaces the text in one piece: a kill halfway leaves the old text or the new.
  virtual bool Write(std::string_view text, std::string& why) = 0;
  /// Moves or copies the text as it is now to a name no earlier copy took; that name, or
  /// nothing.
  virtual std::optional<std::string> KeepAside(std::string& why) = 0;
};

/// A file written through a temporary file beside it and a rename; a broken copy goes to
/// FILE.broken (FILE.broken-2, ... when that is taken).
class SettingsFile final : public SettingsMedium {
 public:
  explicit SettingsFile(std::filesystem::path path) : path_(std::move(path)) {}
  std::string Where() const override { return path_.string(); }
  std::optional<std::string> Read(std::string& why) override;
  bool Write(std::string_view text, std::string& why) override;
  std::optional<std::string> KeepAside(std::string& why) override;

 private:
  std::filesystem::path path_;
};

/// An item of a key-value medium (the browser's localStorage); a broken copy goes to
/// NAME.broken (NAME.broken-2, ... when that is taken).
class SettingsItem final : public SettingsMedium {
 public:
  SettingsItem(ItemMedium& medium, std::string name) : medium_(medium), name_(std::move(name)) {}
  std::string Where() const override { return name_; }
  std::optional<std::string> Read(std::string& why) override;
  bool Write(std::string_view text, std::string& why) override;
  std::optional<std::string> KeepAside(std::string& why) override;

 private:
  ItemMedium& medium_;
  std::string name_;
};

/// The settings file for a save at `save`: settings.json in the same folder.
std::filesystem::path SettingsPathFor(const std::filesystem::path& save);

/// Settings kept in a medium. A text that cannot be read or holds something other than flags
/// and numbers is told through `report` once, with the place and the problem; what could not be
/// read takes its defaults, and the text is left as it is until a setting changes, when it is
/// kept aside first so that nothing the player had is lost.
class StoredSettings final : public MemorySettings {
 public:
  using Report = std::function<void(const std::string& message)>;
  StoredSettings(SettingsMedium& medium, Report report);

 protected:
  void Changed() override;

 private:
  SettingsMedium& medium_;
  Report report_;
  bool keep_aside_ = false;  // the medium holds a text of the player's we could not take
  bool failing_ = false;     // the last write failed and was reported
};

}  // namespace outpost::engine
