#include "apps/sim/runner.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "engine/store/sqlite_store.h"
#include "platform/number_text.h"

namespace outpost::sim {

namespace {

using engine::StoredValue;

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
          out += buf;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

// Non-finite floats have no JSON number, so they print as strings.
void AppendFloat(std::string& out, float value) {
  char buf[numtext::kMaxShortest];
  std::size_t n = numtext::WriteShortest(value, buf);
  bool finite = std::isfinite(value);
  if (!finite) out += '"';
  out.append(buf, n);
  if (!finite) out += '"';
}

// Times are doubles: the shortest text that reads back, always with a '.' or an exponent.
void AppendTime(std::string& out, double value) {
  char buf[40];
  if (value == std::floor(value) && std::fabs(value) < 1e15) {
    std::snprintf(buf, sizeof buf, "%.1f", value);
    out += buf;
    return;
  }
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, value);
    if (std::strtod(buf, nullptr) == value) break;
  }
  std::string_view text(buf);
  out += text;
  if (text.find_first_of(".en") == std::string_view::npos) out += ".0";
}

void AppendInt(std::string& out, std::int64_t value) {
  char buf[24];
  out.append(buf, numtext::WriteInt(value, buf));
}

void AppendColor(std::string& out, Rgba c) {
  out += '[';
  AppendInt(out, c.r);
  out += ',';
  AppendInt(out, c.g);
  out += ',';
  AppendInt(out, c.b);
  out += ',';
  AppendInt(out, c.a);
  out += ']';
}

void AppendField(std::string& out, const FieldInfo& field) {
  switch (field.type) {
    case FieldType::kInt:
      AppendInt(out, *static_cast<const std::int32_t*>(field.address));
      break;
    case FieldType::kFloat:
      AppendFloat(out, *static_cast<const float*>(field.address));
      break;
    case FieldType::kBool:
      out += *static_cast<const bool*>(field.address) ? "true" : "false";
      break;
    case FieldType::kText:
      AppendJsonString(out, *static_cast<const std::string*>(field.address));
      break;
    default:
      break;
  }
}

bool IsScalar(FieldType type) {
  return type == FieldType::kInt || type == FieldType::kFloat || type == FieldType::kBool ||
         type == FieldType::kText;
}

void AppendStored(std::string& out, const StoredValue& value) {
  if (value.type == StoredValue::Type::kInt) {
    AppendInt(out, value.i);
  } else {
    AppendFloat(out, value.f);
  }
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

// Splits off the first word of `rest`.
std::string_view NextWord(std::string_view& rest) {
  rest = Trim(rest);
  std::size_t end = rest.find_first_of(" \t");
  std::string_view word = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view{} : Trim(rest.substr(end));
  return word;
}

enum class Op { kEq, kNe, kLt, kLe, kGt, kGe };

std::optional<Op> ParseOp(std::string_view text) {
  if (text == "==") return Op::kEq;
  if (text == "!=") return Op::kNe;
  if (text == "<") return Op::kLt;
  if (text == "<=") return Op::kLe;
  if (text == ">") return Op::kGt;
  if (text == ">=") return Op::kGe;
  return std::nullopt;
}

template <class T>
bool Holds(Op op, const T& got, const T& want) {
  switch (op) {
    case Op::kEq:
      return got == want;
    case Op::kNe:
      return !(got == want);
    case Op::kLt:
      return got < want;
    case Op::kLe:
      return got <= want;
    case Op::kGt:
      return got > want;
    case Op::kGe:
      return got >= want;
  }
  return false;
}

// Exact comparison, with NaN equal to NaN so that an expected "NaN" can be checked.
bool HoldsFloat(Op op, float got, float want) {
  if (std::isnan(got) || std::isnan(want)) {
    bool same = std::isnan(got) && std::isnan(want);
    return op == Op::kEq ? same : op == Op::kNe ? !same : false;
  }
  return Holds(op, got, want);
}

std::optional<std::string> ParseJsonString(std::string_view text) {
  try {
    nlohmann::json value = nlohmann::json::parse(text);
    if (value.is_string()) return value.get<std::string>();
  } catch (const nlohmann::json::exception&) {
  }
  return std::nullopt;
}

}  // namespace

struct Runner::Line {
  const std::string* file;
  std::size_t number;
  std::string_view text;
  std::string Where() const { return *file + ":" + std::to_string(number) + ": "; }
};

Runner::Runner(RunnerOptions options, std::ostream& out, std::ostream& err)
    : options_(std::move(options)), out_(out), err_(err) {}

Runner::~Runner() = default;

engine::StoreReport Runner::StoreReporter() {
  return [this](const std::string& message) {
    err_ << "outpost-sim: " << message << "\n";
    if (session_) session_->device().DebugLog(message);
  };
}

int Runner::Start() {
  const engine::StoreReport report = StoreReporter();
  if (options_.store) {
    store_ = engine::SqliteStore::Open(*options_.store, report, app::SavedRowCheck());
  } else {
    store_ = std::make_unique<engine::MemoryStore>(engine::StoreContent{}, report);
  }
  return Boot();
}

int Runner::Boot() {
  app::SessionOptions options;
  options.scene = options_.scene;
  options.locale = {options_.system_language, options_.decimal};
  options.engine.dev_mode = options_.dev;
  options.engine.strict = true;
  options.ads = options_.ads;
  options.seed = options_.seed;
  std::vector<engine::Problem> problems;
  session_ = app::Session::Create(options, *store_, &problems);
  if (!session_) {
    for (const auto& p : problems) err_ << p.ToString() << "\n";
    err_ << "outpost-sim: the scene and its ad settings have " << problems.size()
         << (problems.size() == 1 ? " problem" : " problems") << "; the game does not start\n";
    return kBadInput;
  }
  if (options_.made) options_.made(*this);
  try {
    session_->engine().Start();
  } catch (const engine::ProgrammingError& e) {
    err_ << "outpost-sim: fault in the game at start-up: " << e.what() << "\n";
    return kGameFault;
  }
  return kOk;
}

int Runner::Restart() {
  // A kill: nothing staged survives, only what the store committed.
  session_.reset();
  if (options_.store) {
    store_.reset();
  } else {
    auto committed = store_->committed();
    store_.reset();
    store_ = std::make_unique<engine::MemoryStore>(std::move(committed), StoreReporter());
    return Boot();
  }
  return Start();
}

void Runner::RunFrames(std::uint64_t count) {
  auto& engine = session_->engine();
  for (std::uint64_t i = 0; i < count && !engine.paused(); ++i) engine.Frame(options_.dt);
}

int Runner::Autoplay(const AutoplayOptions& options) {
  sim::Autoplay bot(*session_, options, out_);
  auto& engine = session_->engine();
  const double end = options.hours * 3600;
  try {
    while (engine.time() < end - engine::TimedCalls::kTolerance) {
      bot.BeforeFrame();
      // While a video or an interstitial plays, its time passes for the network alone.
      if (engine.paused()) {
        engine.PassTime(options_.dt);
      } else {
        engine.Frame(options_.dt);
      }
      bot.AfterFrame();
    }
  } catch (const engine::ProgrammingError& e) {
    err_ << "outpost-sim: fault in the game during autoplay: " << e.what() << "\n";
    return kGameFault;
  }
  std::string error;
  if (!bot.Finish(&error)) {
    err_ << "outpost-sim: --autoplay-csv: " << error << "\n";
    return kBadInput;
  }
  return kOk;
}

void Runner::Wait(double seconds) {
  auto& engine = session_->engine();
  const double tolerance = engine::TimedCalls::kTolerance;
  double left = seconds;
  while (left > tolerance) {
    if (engine.paused()) {
      left -= engine.PassTime(left);
      if (engine.paused()) return;
      continue;
    }
    // A full-screen ad may open during these frames; the rest of the wait then goes to it.
    const auto count = static_cast<std::uint64_t>(std::ceil((left - tolerance) / options_.dt));
    const std::uint64_t before = engine.frame();
    RunFrames(count);
    const std::uint64_t ran = engine.frame() - before;
    if (ran == count) return;
    left -= static_cast<double>(ran) * options_.dt;
  }
}

int Runner::Fail(const Line& line, const std::string& message, int code) {
  err_ << line.Where() << message << "\n";
  return code;
}

int Runner::RunScript(std::string_view text, const std::string& file) {
  std::size_t number = 0;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++number;
    // '#' starts a comment, except inside a quoted text.
    bool quoted = false;
    std::size_t cut = raw.size();
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '\\' && quoted) {
        ++i;
      } else if (raw[i] == '"') {
        quoted = !quoted;
      } else if (raw[i] == '#' && !quoted) {
        cut = i;
        break;
      }
    }
    Line line{&file, number, Trim(raw.substr(0, cut))};
    if (line.text.empty()) continue;
    int code;
    try {
      code = RunLine(line);
    } catch (const engine::ProgrammingError& e) {
      code = Fail(line, std::string("fault in the game: ") + e.what(), kGameFault);
    }
    if (code != kOk) return code;
  }
  return kOk;
}

int Runner::RunLine(const Line& line) {
  std::string_view rest = line.text;
  std::string_view command = NextWord(rest);
  auto& engine = session_->engine();
  auto& registry = session_->registry();

  auto no_more = [&]() -> int {
    if (!rest.empty()) {
      return Fail(line,
                  "unexpected text after '" + std::string(command) + "': " + std::string(rest),
                  kBadInput);
    }
    return kOk;
  };
  // "Component.NAME" -> the component's entry and the name.
  auto split_name = [&](std::string_view word, const engine::ComponentEntry*& entry,
                        std::string_view& name) -> bool {
    std::size_t dot = word.find('.');
    if (dot == std::string_view::npos) return false;
    entry = registry.Find(word.substr(0, dot));
    name = word.substr(dot + 1);
    return true;
  };

  if (command == "wait") {
    std::string_view word = NextWord(rest);
    char* end = nullptr;
    std::string value(word);
    double seconds = std::strtod(value.c_str(), &end);
    if (word.empty() || end != value.c_str() + value.size() || !std::isfinite(seconds) ||
        seconds < 0) {
      return Fail(line, "wait needs a number of seconds, got '" + value + "'", kBadInput);
    }
    if (int code = no_more()) return code;
    Wait(seconds);
    return kOk;
  }
  if (command == "frames") {
    std::string_view word = NextWord(rest);
    auto count = numtext::ParseInt(word);
    if (!count || *count < 0) {
      return Fail(line, "frames needs a whole number, got '" + std::string(word) + "'", kBadInput);
    }
    if (int code = no_more()) return code;
    RunFrames(static_cast<std::uint64_t>(*count));
    return kOk;
  }
  if (command == "set") {
    std::string_view target = NextWord(rest);
    const engine::ComponentEntry* entry = nullptr;
    std::string_view name;
    if (!split_name(target, entry, name)) {
      return Fail(line, "set needs Component.FIELD, got '" + std::string(target) + "'", kBadInput);
    }
    if (entry == nullptr)
      return Fail(line, "no component '" + std::string(target.substr(0, target.find('.'))) + "'",
                  kBadInput);
    const FieldInfo* field = entry->Field(name);
    if (field == nullptr) return Fail(line, "no field " + std::string(target), kBadInput);
    if (!IsScalar(field->type)) {
      return Fail(line,
                  std::string(target) + " is a reference; only numbers, flags and texts can be set",
                  kBadInput);
    }
    std::string_view value = rest;
    if (value.empty())
      return Fail(line, "set " + std::string(target) + " needs a value", kBadInput);
    switch (field->type) {
      case FieldType::kInt: {
        auto v = numtext::ParseInt(value);
        if (!v)
          return Fail(
              line, std::string(target) + " is a 32-bit integer, got '" + std::string(value) + "'",
              kBadInput);
        *static_cast<std::int32_t*>(field->address) = *v;
        break;
      }
      case FieldType::kFloat: {
        auto v = numtext::ParseFloat(value);
        if (!v)
          return Fail(line,
                      std::string(target) + " is a 32-bit float, got '" + std::string(value) + "'",
                      kBadInput);
        *static_cast<float*>(field->address) = *v;
        break;
      }
      case FieldType::kBool:
        if (value != "true" && value != "false") {
          return Fail(line,
                      std::string(target) + " is true or false, got '" + std::string(value) + "'",
                      kBadInput);
        }
        *static_cast<bool*>(field->address) = value == "true";
        break;
      default: {
        auto v = ParseJsonString(value);
        if (!v)
          return Fail(line,
                      std::string(target) + " is a text, written in double quotes, got " +
                          std::string(value),
                      kBadInput);
        *static_cast<std::string*>(field->address) = *v;
        break;
      }
    }
    return kOk;
  }
  if (command == "call") {
    std::string_view target = NextWord(rest);
    const engine::ComponentEntry* entry = nullptr;
    std::string_view name;
    if (!split_name(target, entry, name)) {
      return Fail(line, "call needs Component.OPERATION, got '" + std::string(target) + "'",
                  kBadInput);
    }
    if (entry == nullptr)
      return Fail(line, "no component '" + std::string(target.substr(0, target.find('.'))) + "'",
                  kBadInput);
    const OperationInfo* operation = entry->Operation(name);
    if (operation == nullptr) return Fail(line, "no operation " + std::string(target), kBadInput);
    if (int code = no_more()) return code;
    engine.Call(*entry->component, *operation);
    return kOk;
  }
  if (command == "tap") {
    std::string_view name = NextWord(rest);
    engine::Node* node = session_->scene().Find(name);
    if (node == nullptr) return Fail(line, "no object '" + std::string(name) + "'", kBadInput);
    if (node->button() == nullptr)
      return Fail(line, std::string(name) + " is not a button", kBadInput);
    if (int code = no_more()) return code;
    if (options_.tap) {
      options_.tap(*this, *node);
    } else {
      engine.Tap(*node);
    }
    return kOk;
  }
  if (command == "ad") {
    std::string_view what = NextWord(rest);
    if (int code = no_more()) return code;
    if (what == "rewarded-ended") {
      engine.Deliver(engine::AdNotification::kRewardedVideoEnded);
    } else if (what == "interstitial-opened") {
      engine.Deliver(engine::AdNotification::kInterstitialOpened);
    } else {
      return Fail(line,
                  "ad needs rewarded-ended or interstitial-opened, got '" + std::string(what) + "'",
                  kBadInput);
    }
    return kOk;
  }
  if (command == "pause" || command == "resume") {
    if (int code = no_more()) return code;
    engine.SetPaused(command == "pause");
    return kOk;
  }
  if (command == "key") {
    std::string_view key = NextWord(rest);
    if (key.size() != 1 || !std::isalpha(static_cast<unsigned char>(key[0]))) {
      return Fail(line, "key needs one letter, got '" + std::string(key) + "'", kBadInput);
    }
    if (int code = no_more()) return code;
    engine.KeyDown(static_cast<char>(std::toupper(static_cast<unsigned char>(key[0]))));
    return kOk;
  }
  if (command == "restart") {
    if (int code = no_more()) return code;
    int code = Restart();
    return code == kOk ? kOk : Fail(line, "the game did not start again", code);
  }
  if (command == "shot") {
    std::string_view name = NextWord(rest);
    if (name.empty()) return Fail(line, "shot needs a name", kBadInput);
    if (int code = no_more()) return code;
    if (options_.shot) options_.shot(*this, name);
    return kOk;
  }
  if (command == "dump") {
    if (int code = no_more()) return code;
    out_ << Dump() << "\n";
    return kOk;
  }
  if (command == "expect") return Expect(line, rest);
  return Fail(line, "unknown command '" + std::string(command) + "'", kBadInput);
}

int Runner::Expect(const Line& line, std::string_view rest) {
  std::string_view form = NextWord(rest);
  auto& scene = session_->scene();
  auto expected = [&](const std::string& what, const std::string& got) {
    return Fail(line, "expected " + what + ", got " + got, kExpectFailed);
  };
  auto object_named = [&](std::string_view name) -> engine::Node* { return scene.Find(name); };

  if (form == "active" || form == "!active") {
    std::string_view name = NextWord(rest);
    engine::Node* node = object_named(name);
    if (node == nullptr) return Fail(line, "no object '" + std::string(name) + "'", kBadInput);
    if (!rest.empty()) return Fail(line, "unexpected text: " + std::string(rest), kBadInput);
    bool want = form == "active";
    if (node->active() != want) {
      return expected(std::string(form) + " " + std::string(name),
                      node->active() ? "active" : "not active");
    }
    return kOk;
  }
  if (form == "text") {
    std::string_view name = NextWord(rest);
    engine::Node* node = object_named(name);
    if (node == nullptr) return Fail(line, "no object '" + std::string(name) + "'", kBadInput);
    if (node->label() == nullptr) return Fail(line, std::string(name) + " has no label", kBadInput);
    std::string_view op_text = NextWord(rest);
    auto op = ParseOp(op_text);
    auto want = ParseJsonString(rest);
    if (!op || (*op != Op::kEq && *op != Op::kNe) || !want) {
      return Fail(line, "expect text OBJECT == \"TEXT\" (or !=)", kBadInput);
    }
    const std::string& got = node->label()->text();
    if (!Holds(*op, got, *want)) {
      std::string g, w;
      AppendJsonString(g, got);
      AppendJsonString(w, *want);
      return expected("text " + std::string(name) + " " + std::string(op_text) + " " + w, g);
    }
    return kOk;
  }
  if (form == "store" || form == "!store") {
    std::string_view key = NextWord(rest);
    if (key.empty()) return Fail(line, "expect " + std::string(form) + " needs a key", kBadInput);
    const auto& committed = store_->committed();
    auto it = committed.find(key);
    if (form == "!store") {
      if (!rest.empty()) return Fail(line, "unexpected text: " + std::string(rest), kBadInput);
      if (it != committed.end()) {
        std::string g;
        AppendStored(g, it->second);
        return expected("no stored " + std::string(key), g);
      }
      return kOk;
    }
    std::string_view op_text = NextWord(rest);
    auto op = ParseOp(op_text);
    if (!op || rest.empty()) return Fail(line, "expect store KEY OP VALUE", kBadInput);
    std::string what =
        "store " + std::string(key) + " " + std::string(op_text) + " " + std::string(rest);
    if (it == committed.end()) return expected(what, "no such key");
    std::string g;
    AppendStored(g, it->second);
    if (it->second.type == StoredValue::Type::kInt) {
      auto want = numtext::ParseInt(rest);
      if (!want)
        return Fail(line,
                    std::string(key) + " is stored as an integer, got '" + std::string(rest) + "'",
                    kBadInput);
      return Holds(*op, it->second.i, *want) ? kOk : expected(what, g);
    }
    auto want = numtext::ParseFloat(rest);
    if (!want)
      return Fail(line, std::string(key) + " is stored as a float, got '" + std::string(rest) + "'",
                  kBadInput);
    return HoldsFloat(*op, it->second.f, *want) ? kOk : expected(what, g);
  }
  if (form == "at") {
    std::string_view pointer = NextWord(rest);
    std::string_view op_text = NextWord(rest);
    auto op = ParseOp(op_text);
    if (pointer.empty() || pointer.front() != '/' || !op || rest.empty()) {
      return Fail(line, "expect at /JSON/POINTER OP JSON", kBadInput);
    }
    nlohmann::json want;
    nlohmann::json::json_pointer where;
    try {
      want = nlohmann::json::parse(rest);
      where = nlohmann::json::json_pointer(std::string(pointer));
    } catch (const nlohmann::json::exception& e) {
      return Fail(line, std::string("bad JSON: ") + e.what(), kBadInput);
    }
    nlohmann::json dump = nlohmann::json::parse(Dump());
    std::string what =
        "at " + std::string(pointer) + " " + std::string(op_text) + " " + std::string(rest);
    if (!dump.contains(where)) return expected(what, "nothing there");
    const nlohmann::json& got = dump.at(where);
    bool holds;
    if (*op == Op::kEq || *op == Op::kNe) {
      holds = (got == want) == (*op == Op::kEq);
    } else if (got.is_number() && want.is_number()) {
      holds = Holds(*op, got.get<double>(), want.get<double>());
    } else {
      return Fail(line, "only numbers can be ordered", kBadInput);
    }
    return holds ? kOk : expected(what, got.dump());
  }

  // Component.FIELD OP VALUE
  const engine::ComponentEntry* entry = nullptr;
  std::size_t dot = form.find('.');
  if (dot == std::string_view::npos) {
    return Fail(line, "unknown expect form '" + std::string(form) + "'", kBadInput);
  }
  entry = session_->registry().Find(form.substr(0, dot));
  if (entry == nullptr)
    return Fail(line, "no component '" + std::string(form.substr(0, dot)) + "'", kBadInput);
  const FieldInfo* field = entry->Field(form.substr(dot + 1));
  if (field == nullptr) return Fail(line, "no field " + std::string(form), kBadInput);
  if (!IsScalar(field->type)) return Fail(line, std::string(form) + " is a reference", kBadInput);
  std::string_view op_text = NextWord(rest);
  auto op = ParseOp(op_text);
  if (!op || rest.empty())
    return Fail(line, "expect " + std::string(form) + " OP VALUE", kBadInput);
  std::string what = std::string(form) + " " + std::string(op_text) + " " + std::string(rest);
  std::string got;
  AppendField(got, *field);
  switch (field->type) {
    case FieldType::kInt: {
      auto want = numtext::ParseInt(rest);
      if (!want)
        return Fail(line,
                    std::string(form) + " is a 32-bit integer, got '" + std::string(rest) + "'",
                    kBadInput);
      return Holds(*op, *static_cast<const std::int32_t*>(field->address), *want)
                 ? kOk
                 : expected(what, got);
    }
    case FieldType::kFloat: {
      auto want = numtext::ParseFloat(rest);
      if (!want)
        return Fail(line, std::string(form) + " is a 32-bit float, got '" + std::string(rest) + "'",
                    kBadInput);
      return HoldsFloat(*op, *static_cast<const float*>(field->address), *want)
                 ? kOk
                 : expected(what, got);
    }
    case FieldType::kBool: {
      if ((rest != "true" && rest != "false") || (*op != Op::kEq && *op != Op::kNe)) {
        return Fail(line, std::string(form) + " is compared with == or != to true or false",
                    kBadInput);
      }
      return Holds(*op, *static_cast<const bool*>(field->address), rest == "true")
                 ? kOk
                 : expected(what, got);
    }
    default: {
      auto want = ParseJsonString(rest);
      if (!want || (*op != Op::kEq && *op != Op::kNe)) {
        return Fail(line, std::string(form) + " is a text: == or != and a text in double quotes",
                    kBadInput);
      }
      return Holds(*op, *static_cast<const std::string*>(field->address), *want)
                 ? kOk
                 : expected(what, got);
    }
  }
}

std::string Runner::Dump() {
  auto& engine = session_->engine();
  std::string out;
  out.reserve(1 << 16);
  out += "{\"time\":";
  AppendTime(out, engine.time());
  out += ",\"frame\":";
  AppendInt(out, static_cast<std::int64_t>(engine.frame()));

  out += ",\"components\":{";
  bool first = true;
  for (const auto& entry : session_->registry().entries()) {
    if (!first) out += ',';
    first = false;
    AppendJsonString(out, entry->type);
    out += ":{";
    bool first_field = true;
    for (const FieldInfo& field : entry->schema.fields()) {
      if (!IsScalar(field.type)) continue;
      if (!first_field) out += ',';
      first_field = false;
      AppendJsonString(out, field.name);
      out += ':';
      AppendField(out, field);
    }
    out += '}';
  }
  out += '}';

  out += ",\"objects\":{";
  first = true;
  for (const engine::Node* node : session_->scene().named()) {
    if (!first) out += ',';
    first = false;
    AppendJsonString(out, node->name());
    out += ":{\"active\":";
    out += node->active() ? "true" : "false";
    out += ",\"visible\":";
    out += node->Visible() ? "true" : "false";
    if (const auto* label = node->label()) {
      out += ",\"text\":";
      AppendJsonString(out, label->text());
      out += ",\"color\":";
      AppendColor(out, label->color());
      out += ",\"drawn\":";
      out += label->drawn() ? "true" : "false";
    }
    if (const auto* image = node->image()) {
      out += ",\"color\":";
      AppendColor(out, image->color());
      out += ",\"fill\":";
      AppendFloat(out, image->fill());
    }
    if (const auto* button = node->button()) {
      out += ",\"interactable\":";
      out += button->interactable() ? "true" : "false";
    }
    if (const auto* animator = node->animator()) {
      out += ",\"clip\":";
      if (animator->history_size() == 0) {
        out += "null";
      } else {
        AppendJsonString(out, animator->last());
      }
      out += ",\"clips\":[";
      for (std::size_t i = 0; i < animator->history_size(); ++i) {
        if (i > 0) out += ',';
        AppendJsonString(out, animator->history(i));
      }
      out += ']';
    }
    out += '}';
  }
  out += '}';

  out += ",\"store\":{";
  first = true;
  for (const auto& [key, value] : store_->committed()) {
    if (!first) out += ',';
    first = false;
    AppendJsonString(out, key);
    out += ':';
    AppendStored(out, value);
  }
  out += '}';

  out += ",\"scheduled\":[";
  first = true;
  for (const auto& call : engine.timed_calls().Pending()) {
    if (!first) out += ',';
    first = false;
    out += '[';
    AppendJsonString(out, call.target->TypeName());
    out += ',';
    AppendJsonString(out, call.operation);
    out += ',';
    AppendTime(out, call.due);
    out += ']';
  }
  out += ']';

  out += ",\"ads\":[";
  first = true;
  for (const auto& call : engine.ads().calls()) {
    if (!first) out += ',';
    first = false;
    out += '[';
    AppendTime(out, call.time);
    out += ',';
    AppendJsonString(out, call.call);
    out += ']';
  }
  out += ']';

  out += ",\"log\":[";
  first = true;
  for (const auto& line : session_->device().log()) {
    if (!first) out += ',';
    first = false;
    AppendJsonString(out, line);
  }
  out += "]}";
  return out;
}

}  // namespace outpost::sim
