#include "apps/desktop/options.h"

#include <cstdlib>

namespace outpost::desktop {

namespace {

// "1170x2532": two whole numbers from 1 to 8192, nothing else.
bool ParseSize(const std::string& text, int* width, int* height) {
  int* parts[] = {width, height};
  std::size_t at = 0;
  for (int i = 0; i < 2; ++i) {
    if (i == 1) {
      if (at >= text.size() || text[at] != 'x') return false;
      ++at;
    }
    const std::size_t start = at;
    long value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 5) {
      value = value * 10 + (text[at] - '0');
      ++at;
    }
    if (at == start || value < 1 || value > 8192) return false;
    *parts[i] = static_cast<int>(value);
  }
  return at == text.size();
}

}  // namespace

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
    } else if (arg == "--size") {
      const std::string* v = value("a size such as 1170x2532");
      if (v == nullptr) return std::nullopt;
      if (!ParseSize(*v, &options.shot_width, &options.shot_height)) {
        *error = "--size " + *v + ": expected WIDTHxHEIGHT in pixels, each 1 to 8192";
        return std::nullopt;
      }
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
