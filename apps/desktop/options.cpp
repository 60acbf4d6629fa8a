#include "apps/desktop/options.h"

#include <cstdlib>

namespace outpost::desktop {

std::optional<Options> ParseOptions(const std::vector<std::string>& args,
                                    std::filesystem::path default_scene, std::string* error) {
  Options options;
  options.scene = std::move(default_scene);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&](const char* what) -> const std::string* {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        *error = arg + " needs " + what;
        return nullptr;
      }
      return &args[++i];
    };
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--dev") {
      options.dev = true;
    } else if (arg == "--store") {
      const std::string* v = value("a path");
      if (v == nullptr) return std::nullopt;
      options.store = *v;
    } else if (arg == "--scene") {
      const std::string* v = value("a path");
      if (v == nullptr) return std::nullopt;
      options.scene = *v;
    } else if (arg == "--system-language") {
      const std::string* v = value("a tag such as ru-RU");
      if (v == nullptr) return std::nullopt;
      options.system_language = *v;
    } else if (arg == "--script") {
      const std::string* v = value("a script file");
      if (v == nullptr) return std::nullopt;
      options.script = *v;
    } else if (arg == "--shots") {
      const std::string* v = value("a folder");
      if (v == nullptr) return std::nullopt;
      options.shots = *v;
    } else {
      *error = "unknown option " + arg;
      return std::nullopt;
    }
  }
  if (options.script.has_value() != options.shots.has_value() && !options.help) {
    *error = "--script and --shots go together";
    return std::nullopt;
  }
  return options;
}

engine::LocaleInfo LocaleFor(const Options& options) {
  engine::LocaleInfo locale =
      engine::DetectLocale([](const char* name) { return std::getenv(name); });
  if (options.system_language) locale.language = *options.system_language;
  return locale;
}

std::filesystem::path DefaultStorePath(const char* xdg_data_home, const char* home) {
  // The XDG rule: a relative XDG_DATA_HOME is ignored.
  if (xdg_data_home != nullptr && xdg_data_home[0] == '/') {
    return std::filesystem::path(xdg_data_home) / "outpost" / "save.db";
  }
  if (home != nullptr && home[0] != '\0') {
    return std::filesystem::path(home) / ".local" / "share" / "outpost" / "save.db";
  }
  return {};
}

}  // namespace outpost::desktop
