/*
 * Keeps named flags and numbers in a map and, for stores with a medium behind them, mirrors the
 * whole map as one JSON text. Set is the single way in for new values: it drops what changes
 * nothing, updates the map and then calls Changed, which StoredSettings overrides to write through
 * its SettingsMedium. Reading happens once, in the StoredSettings constructor, and getters answer
 * from the map afterwards. A text that was not fully understood sets keep_aside_, and Changed then
 * moves or copies it to a free name before the first write. When the medium fails, the new value
 * still holds in memory.
 */
#include "engine/settings/settings_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <system_error>

namespace outpost::engine {

namespace fs = std::filesystem;

bool MemorySettings::GetFlag(std::string_view name, bool fallback) const {
  const auto it = values_.find(name);
  if (it == values_.end()) return fallback;
  const bool* flag = std::get_if<bool>(&it->second);
  // A value stored as the other type counts as missing: asking for the flag "volume" when 0.8 is
  // stored gives the fallback.
  return flag != nullptr ? *flag : fallback;
}

double MemorySettings::GetNumber(std::string_view name, double fallback) const {
  const auto it = values_.find(name);
  if (it == values_.end()) return fallback;
  const double* number = std::get_if<double>(&it->second);
  return number != nullptr ? *number : fallback;
}

void MemorySettings::Set(std::string_view name, SettingValue value) {
  // A setting is a finite number: JSON has no other, and a NaN would break the file.
  if (const double* number = std::get_if<double>(&value); number && !std::isfinite(*number)) {
    return;
  }
  auto it = values_.find(name);
  // Setting the same value again must not reach Changed, which would rewrite the whole text. The
  // comparison covers the type too, so the flag true and the number 1 differ.
  if (it != values_.end() && it->second == value) return;
  if (it == values_.end()) {
    values_.emplace(std::string(name), value);
  } else {
    it->second = value;
  }
  Changed();
}

std::string EncodeSettings(const SettingValues& values) {
  json::Json root = json::Json::object();
  for (const auto& [name, value] : values) {
    if (const bool* flag = std::get_if<bool>(&value)) {
      root[name] = *flag;
    } else {
      // std::get throws on any other type, so a third kind of SettingValue needs its own branch
      // here and in DecodeSettings.
      root[name] = std::get<double>(value);
    }
  }
  return root.dump(2) + "\n";
}

// Good members survive bad ones: {"sound": true, "volume": "loud"} gives sound and one problem for
// volume. A text that does not parse gives an empty map and at least the parser's problem.
SettingValues DecodeSettings(std::string_view text, const std::string& file,
                             std::vector<Problem>& problems) {
  SettingValues values;
  json::Checker checker(file, problems);
  std::optional<json::Json> parsed = json::Parse(text, file, problems);
  if (!parsed || !checker.ExpectObject(*parsed, "")) return values;
  for (const auto& [name, value] : parsed->items()) {
    if (value.is_boolean()) {
      values.emplace(name, value.get<bool>());
    } else if (value.is_number()) {
      values.emplace(name, value.get<double>());
    } else {
      checker.Report(json::Checker::Into("", name),
                     json::Expected("true, false or a number", value));
    }
  }
  return values;
}

namespace {

bool Exists(const fs::path& path) {
  std::error_code ec;
  // Does not follow links, so a dangling link counts as there. So does a path whose state cannot
  // be determined, as only a definite "not found" gives false.
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

fs::path WithSuffix(const fs::path& path, const std::string& suffix) {
  fs::path out = path;
  // += joins the text directly, giving settings.json.tmp; the / operator would make the suffix a
  // file inside a folder.
  out += suffix;
  return out;
}

constexpr int kMaxAsideNames = 1000;

std::string AsideSuffix(int n) {
  return n == 1 ? ".broken" : ".broken-" + std::to_string(n);
}

}  // namespace

std::optional<std::string> SettingsFile::Read(std::string& why) {
  why.clear();
  if (!Exists(path_)) return std::nullopt;
  std::optional<std::string> text = json::ReadFile(path_, why);
  // An empty why means "no settings yet" to the caller, so a failed read must always carry a
  // reason.
  if (!text && why.empty()) why = "the file cannot be read";
  return text;
}

bool SettingsFile::Write(std::string_view text, std::string& why) {
  const fs::path temporary = WithSuffix(path_, ".tmp");
  std::error_code ec;
  // A failure here is not checked, because the open below then fails and reports it.
  if (path_.has_parent_path()) fs::create_directories(path_.parent_path(), ec);
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool ok = fd >= 0;
  // write may take only part of the text, so the loop goes on from the first byte not yet taken.
  for (std::size_t done = 0; ok && done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  // The data must be on disk before the rename, or a power cut could leave the real name on an
  // incomplete file.
  ok = ok && ::fsync(fd) == 0;
  // close and remove may overwrite errno, so the reason is saved first.
  const int saved = errno;
  if (fd >= 0) ::close(fd);
  if (!ok) {
    why = "cannot write " + temporary.string() + ": " + std::strerror(saved);
    fs::remove(temporary, ec);
    return false;
  }
  fs::rename(temporary, path_, ec);
  if (ec) {
    why = "cannot rename " + temporary.string() + " to " + path_.string() + ": " + ec.message();
    fs::remove(temporary, ec);
    return false;
  }
  return true;
}

std::optional<std::string> SettingsFile::KeepAside(std::string& why) {
  // Gone since it was read: there is nothing left to lose.
  if (!Exists(path_)) return std::string();
  for (int n = 1; n <= kMaxAsideNames; ++n) {
    const fs::path kept = WithSuffix(path_, AsideSuffix(n));
    // rename replaces an existing file, which here would destroy an earlier kept copy.
    if (Exists(kept)) continue;
    std::error_code ec;
    fs::rename(path_, kept, ec);
    if (ec) {
      why = "cannot rename it to " + kept.string() + ": " + ec.message();
      return std::nullopt;
    }
    return kept.string();
  }
  why = "every name up to " + WithSuffix(path_, AsideSuffix(kMaxAsideNames)).string() + " is taken";
  return std::nullopt;
}

std::optional<std::string> SettingsItem::Read(std::string& why) {
  why.clear();
  return medium_.Read(name_);
}

bool SettingsItem::Write(std::string_view text, std::string& why) {
  if (medium_.Write(name_, text)) return true;
  why = "the browser did not take it (its storage may be full or switched off)";
  return false;
}

// Unlike the file version this copies, so the item also stays under its own name until the next
// Write replaces it.
std::optional<std::string> SettingsItem::KeepAside(std::string& why) {
  if (!medium_.Read(name_)) return std::string();
  for (int n = 1; n <= kMaxAsideNames; ++n) {
    const std::string kept = name_ + AsideSuffix(n);
    if (medium_.Read(kept)) continue;
    if (medium_.Copy(name_, kept)) return kept;
    why = "the browser did not take a copy as " + kept;
    return std::nullopt;
  }
  why = "every name up to " + name_ + AsideSuffix(kMaxAsideNames) + " is taken";
  return std::nullopt;
}

fs::path SettingsPathFor(const fs::path& save) {
  return save.parent_path() / "settings.json";
}

StoredSettings::StoredSettings(SettingsMedium& medium, Report report)
    : medium_(medium), report_(std::move(report)) {
  std::string why;
  std::optional<std::string> text = medium_.Read(why);
  const std::string where = medium_.Where();
  constexpr std::string_view kAfter =
      "; what cannot be read takes its defaults, and the file is kept aside untouched when a "
      "setting next changes";
  if (!text) {
    if (why.empty()) return;
    keep_aside_ = true;
    if (report_) report_("cannot read the settings " + where + ": " + why + std::string(kAfter));
    return;
  }
  std::vector<Problem> problems;
  values_ = DecodeSettings(*text, where, problems);
  if (problems.empty()) return;
  // The next write holds only what is in values_, so the members that were refused would be lost
  // without a copy.
  keep_aside_ = true;
  std::string message;
  for (const Problem& p : problems) {
    if (!message.empty()) message += "; ";
    message += p.ToString();
  }
  if (report_) report_(message + std::string(kAfter));
}

// Set has already updated values_ when this runs, so a return on failure loses only the stored
// copy. failing_ keeps a lasting failure to one message, though each later change tries again.
void StoredSettings::Changed() {
  std::string why;
  if (keep_aside_) {
    std::optional<std::string> kept = medium_.KeepAside(why);
    if (!kept) {
      if (!failing_ && report_) {
        report_("cannot keep the settings " + medium_.Where() + " aside: " + why +
                "; it is left as it is, and the settings hold for this run only");
      }
      failing_ = true;
      return;
    }
    // Cleared before the write, so that a write that fails does not lead to a second copy next
    // time.
    keep_aside_ = false;
    if (!kept->empty() && report_) {
      report_("the settings " + medium_.Where() + " that could not be read are kept as " + *kept);
    }
  }
  if (!medium_.Write(EncodeSettings(values_), why)) {
    if (!failing_ && report_) {
      report_("cannot write the settings " + medium_.Where() + ": " + why +
              "; they hold for this run only");
    }
    failing_ = true;
    return;
  }
  failing_ = false;
}

}  // namespace outpost::engine
