#include "engine/scene_loader.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

namespace outpost::engine {

std::string Problem::ToString() const {
  if (path.empty()) return file + ": " + message;
  return file + ": " + path + ": " + message;
}

namespace {

// Ordered, so problems come out in the order the designer wrote things.
using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

std::string PointerToken(std::string_view key) {
  std::string out;
  for (char c : key) {
    if (c == '~') {
      out += "~0";
    } else if (c == '/') {
      out += "~1";
    } else {
      out += c;
    }
  }
  return out;
}

/// Where a value was written. Inside a template instance the place is a chain: the instance in
/// the file, then the place inside each template it expands through.
class Loc {
 public:
  explicit Loc(std::string file = {}) : frames_(1) { frames_.front().file = std::move(file); }

  Loc Key(std::string_view key) const {
    Loc out = *this;
    out.frames_.back().pointer += '/' + PointerToken(key);
    return out;
  }
  Loc Index(std::size_t i) const {
    Loc out = *this;
    out.frames_.back().pointer += '/' + std::to_string(i);
    return out;
  }
  /// Into the object of a template written in `file`.
  Loc Into(std::string_view tmpl, const std::string& file) const {
    Loc out = *this;
    out.frames_.push_back(
        {std::string(tmpl), "/templates/" + PointerToken(tmpl) + "/object", file});
    return out;
  }
  /// The file the outermost place is in.
  const std::string& file() const { return frames_.front().file; }
  std::string ToString() const {
    std::string out = frames_.front().pointer;
    for (std::size_t i = 1; i < frames_.size(); ++i) {
      out += " (template " + frames_[i].tmpl;
      if (frames_[i].file != frames_.front().file) out += " in " + frames_[i].file;
      out += ": " + frames_[i].pointer + ")";
    }
    return out;
  }

 private:
  struct Frame {
    std::string tmpl;
    std::string pointer;
    std::string file;
  };
  std::vector<Frame> frames_;
};

struct Env;

/// A value as the loader reads it: the JSON, where it was written, and the template parameters
/// in force for the strings inside it. Parameters are substituted only when a value is read, so
/// every value keeps the place it came from.
struct View {
  const Json* json = nullptr;
  Loc loc;
  const Env* env = nullptr;

  const Json& operator*() const { return *json; }
  const Json* operator->() const { return json; }
};

struct Env {
  std::string tmpl;
  std::map<std::string, View, std::less<>> params;
};

struct Template {
  std::string file;
  std::vector<std::string> params;
  const Json* object = nullptr;
  bool ok = true;
};

std::string Kind(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::object:
      return "an object";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::boolean:
      return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return "a number";
    default:
      return "something else";
  }
}

std::string Quote(std::string_view s) {
  return Json(s).dump();
}

std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::string Suggest(std::string_view word, std::initializer_list<std::string_view> known) {
  for (std::string_view k : known) {
    const bool prefix = word.size() >= 3 && (k.starts_with(word) || word.starts_with(k));
    if (prefix || EditDistance(word, k) <= 2) return "; did you mean " + Quote(k) + "?";
  }
  return {};
}

std::string Join(std::initializer_list<std::string_view> words) {
  std::string out;
  for (std::string_view w : words) {
    if (!out.empty()) out += ", ";
    out += w;
  }
  return out;
}

// Object and clip names are words, so that actions such as "play PANEL SHOW" can name them.
bool IsWord(std::string_view s) {
  return !s.empty() && std::none_of(s.begin(), s.end(), [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
  });
}

std::vector<std::string> Words(std::string_view s) {
  std::vector<std::string> out;
  std::istringstream in{std::string(s)};
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

std::string_view PropertyName(Property p) {
  switch (p) {
    case Property::kX:
      return "x";
    case Property::kY:
      return "y";
    case Property::kScale:
      return "scale";
    case Property::kAlpha:
      return "alpha";
  }
  return "";
}

class Loader {
 public:
  Loader(std::string file, fs::path asset_dir, Registry& registry,
         std::span<const std::string> products)
      : file_(std::move(file)),
        asset_dir_(std::move(asset_dir)),
        registry_(registry),
        products_(products),
        scene_(std::make_unique<Scene>()) {}

  LoadResult Load(std::string_view text) {
    Json root;
    try {
      root = Json::parse(text, nullptr, true, true);
    } catch (const Json::parse_error& e) {
      return Fail(ParseMessage(e));
    }
    const View top{&root, Loc{file_}, nullptr};
    if (!ExpectObject(top)) return Finish();
    CheckKeys(top, {"canvas", "templates", "objects", "components"});
    if (auto canvas = Member(top, "canvas")) LoadCanvas(*canvas);
    including_.push_back(file_);
    if (auto templates = Member(top, "templates")) LoadTemplates(*templates);
    if (auto objects = Member(top, "objects")) {
      LoadObjects(*objects, nullptr);
    } else {
      Report(top.loc, "the scene has no \"objects\"");
    }
    if (auto components = Member(top, "components")) component_lists_.push_back(*components);
    ResolveTargets();
    ResolveActions();
    LoadComponents(top);
    return Finish();
  }

  LoadResult Fail(std::string message) {
    problems_.push_back({file_, "", std::move(message)});
    return Finish();
  }

 private:
  static std::string ParseMessage(const Json::parse_error& e) {
    // what() reads "[json.exception.parse_error.101] parse error at line L, column C: ...".
    std::string what = e.what();
    const std::string_view marker = "parse error at ";
    const std::size_t at = what.find(marker);
    if (at != std::string::npos) what = what.substr(at + marker.size());
    return "not valid JSON: " + what;
  }

  LoadResult Finish() {
    LoadResult result;
    if (problems_.empty()) {
      for (auto& apply : apply_) apply();
      result.scene = std::move(scene_);
    }
    result.problems = std::move(problems_);
    return result;
  }

  void Report(const Loc& loc, std::string message) {
    problems_.push_back({loc.file(), loc.ToString(), std::move(message)});
  }

  // --- reading values --------------------------------------------------------------------

  /// Applies the template parameters in force to a string value.
  View Resolve(View v) {
    if (v.env == nullptr || !v->is_string()) return v;
    const std::string& s = v->get_ref<const std::string&>();
    if (s.find("${") == std::string::npos) return v;
    const Env& env = *v.env;
    if (s.size() > 3 && s.starts_with("${") && s.ends_with("}") && s.find('}') == s.size() - 1) {
      // A whole "${P}" stands for the value itself, whatever its type.
      auto it = env.params.find(std::string_view(s).substr(2, s.size() - 3));
      if (it != env.params.end()) return Resolve(it->second);
      return v;
    }
    std::string out;
    std::size_t pos = 0;
    while (true) {
      const std::size_t open = s.find("${", pos);
      const std::size_t close = open == std::string::npos ? open : s.find('}', open + 2);
      if (close == std::string::npos) break;
      out.append(s, pos, open - pos);
      const std::string_view name = std::string_view(s).substr(open + 2, close - open - 2);
      auto it = env.params.find(name);
      if (it == env.params.end()) {
        out.append(s, open, close + 1 - open);  // already reported with the template
      } else {
        const View value = Resolve(it->second);
        if (value->is_string()) {
          out += value->get_ref<const std::string&>();
        } else if (value->is_number()) {
          out += value->dump();
        } else {
          Report(v.loc, "parameter " + std::string(name) + " of template " + env.tmpl + " is " +
                            Kind(*value) + " (at " + value.loc.ToString() +
                            "); only a string or a number can be put into text");
        }
      }
      pos = close + 1;
    }
    out.append(s, pos, std::string::npos);
    owned_.emplace_back(std::move(out));
    return View{&owned_.back(), v.loc, nullptr};
  }

  std::optional<View> Member(const View& object, std::string_view key) {
    auto it = object->find(std::string(key));
    if (it == object->end()) return std::nullopt;
    return Resolve(View{&*it, object.loc.Key(key), object.env});
  }

  View Element(const View& array, std::size_t i) {
    return Resolve(View{&(*array.json)[i], array.loc.Index(i), array.env});
  }

  template <class F>
  void ForEachMember(const View& object, F&& visit) {
    for (auto it = object->begin(); it != object->end(); ++it) {
      visit(it.key(), Resolve(View{&it.value(), object.loc.Key(it.key()), object.env}));
    }
  }

  void CheckKeys(const View& object, std::initializer_list<std::string_view> known) {
    for (auto it = object->begin(); it != object->end(); ++it) {
      const std::string& key = it.key();
      if (std::find(known.begin(), known.end(), key) != known.end()) continue;
      Report(object.loc.Key(key),
             "unknown key " + Quote(key) + Suggest(key, known) + " (known: " + Join(known) + ")");
    }
  }

  bool Expect(const View& v, bool ok, std::string_view what) {
    if (!ok) Report(v.loc, "expected " + std::string(what) + ", got " + Kind(*v));
    return ok;
  }
  bool ExpectObject(const View& v) { return Expect(v, v->is_object(), "an object"); }
  bool ExpectArray(const View& v) { return Expect(v, v->is_array(), "an array"); }

  std::optional<std::string> ReadString(const View& v) {
    if (!Expect(v, v->is_string(), "a string")) return std::nullopt;
    return v->get<std::string>();
  }

  std::optional<bool> ReadBool(const View& v) {
    if (!Expect(v, v->is_boolean(), "true or false")) return std::nullopt;
    return v->get<bool>();
  }

  std::optional<float> ReadNumber(const View& v) {
    if (!Expect(v, v->is_number(), "a number")) return std::nullopt;
    const double d = v->get<double>();
    if (!(std::fabs(d) <= std::numeric_limits<float>::max())) {
      Report(v.loc, "the number is too large");
      return std::nullopt;
    }
    return static_cast<float>(d);
  }

  std::optional<float> ReadNumberIn(const View& v, float low, float high, std::string_view what) {
    auto f = ReadNumber(v);
    if (f && (*f < low || *f > high)) {
      Report(v.loc, std::string(what));
      return std::nullopt;
    }
    return f;
  }

  std::optional<Rgba> ReadColor(const View& v) {
    const char* const kShape = "a colour is [r, g, b] or [r, g, b, a] with whole numbers 0 to 255";
    if (!v->is_array() || (v->size() != 3 && v->size() != 4)) {
      Report(v.loc, kShape);
      return std::nullopt;
    }
    std::uint8_t channel[4] = {255, 255, 255, 255};
    bool ok = true;
    for (std::size_t i = 0; i < v->size(); ++i) {
      const View c = Element(v, i);
      if (!c->is_number_integer() || c->get<std::int64_t>() < 0 || c->get<std::int64_t>() > 255) {
        Report(c.loc, kShape);
        ok = false;
      } else {
        channel[i] = static_cast<std::uint8_t>(c->get<std::int64_t>());
      }
    }
    if (!ok) return std::nullopt;
    return Rgba{channel[0], channel[1], channel[2], channel[3]};
  }

  // --- canvas and templates ---------------------------------------------------------------

  void LoadCanvas(const View& v) {
    if (!ExpectObject(v)) return;
    CheckKeys(v, {"width", "height", "background"});
    const float kMax = std::numeric_limits<float>::max();
    if (auto w = Member(v, "width")) {
      if (auto f = ReadNumberIn(*w, 1, kMax, "the width is at least 1")) scene_->canvas_width = *f;
    }
    if (auto h = Member(v, "height")) {
      if (auto f = ReadNumberIn(*h, 1, kMax, "the height is at least 1")) {
        scene_->canvas_height = *f;
      }
    }
    if (auto b = Member(v, "background")) {
      if (auto c = ReadColor(*b)) scene_->background = *c;
    }
  }

  void LoadTemplates(const View& v) {
    if (!ExpectObject(v)) return;
    ForEachMember(v, [&](const std::string& name, const View& def) {
      if (auto known = templates_.find(name); known != templates_.end()) {
        Report(def.loc, "template " + name + " is already defined in " + known->second.file);
        return;
      }
      Template& t = templates_[name];
      t.file = def.loc.file();
      if (!ExpectObject(def)) {
        t.ok = false;
        return;
      }
      CheckKeys(def, {"params", "object"});
      if (auto params = Member(def, "params")) {
        if (!ExpectArray(*params)) {
          t.ok = false;
        } else {
          for (std::size_t i = 0; i < params->json->size(); ++i) {
            const View p = Element(*params, i);
            auto s = ReadString(p);
            if (!s) {
              t.ok = false;
            } else if (!IsWord(*s) || s->find_first_of("${}") != std::string::npos) {
              Report(p.loc, "a parameter name is a word without spaces, $, { or }");
              t.ok = false;
            } else if (std::find(t.params.begin(), t.params.end(), *s) != t.params.end()) {
              Report(p.loc, "parameter " + *s + " is listed twice");
              t.ok = false;
            } else {
              t.params.push_back(*s);
            }
          }
        }
      }
      auto object = Member(def, "object");
      if (!object) {
        Report(def.loc, "template " + name + " has no \"object\"");
        t.ok = false;
      } else if (!ExpectObject(*object)) {
        t.ok = false;
      } else {
        t.object = object->json;
        CheckPlaceholders(*t.object, object->loc, name, t);
      }
    });
  }

  /// Every "${X}" in a template names one of its parameters, whether or not it is ever used.
  void CheckPlaceholders(const Json& j, const Loc& loc, const std::string& name,
                         const Template& t) {
    if (j.is_object()) {
      for (auto it = j.begin(); it != j.end(); ++it) {
        CheckPlaceholders(it.value(), loc.Key(it.key()), name, t);
      }
    } else if (j.is_array()) {
      for (std::size_t i = 0; i < j.size(); ++i) CheckPlaceholders(j[i], loc.Index(i), name, t);
    } else if (j.is_string()) {
      const std::string& s = j.get_ref<const std::string&>();
      for (std::size_t open = s.find("${"); open != std::string::npos;
           open = s.find("${", open + 2)) {
        const std::size_t close = s.find('}', open + 2);
        if (close == std::string::npos) {
          Report(loc, "\"${\" without a closing \"}\"");
          return;
        }
        const std::string param = s.substr(open + 2, close - open - 2);
        if (std::find(t.params.begin(), t.params.end(), param) == t.params.end()) {
          Report(loc, "${" + param + "} is not a parameter of template " + name);
        }
      }
    }
  }

  // --- objects ----------------------------------------------------------------------------

  void LoadObjects(const View& list, Node* parent) {
    if (!ExpectArray(list)) return;
    for (std::size_t i = 0; i < list.json->size(); ++i) LoadObject(Element(list, i), parent);
  }

  /// {"include": "parts/shop.json"} stands for the objects of that file, in its place; the
  /// file's templates and components join the scene's.
  void LoadPart(const View& v, Node* parent) {
    CheckKeys(v, {"include"});
    const View include = *Member(v, "include");
    auto relative = ReadString(include);
    if (!relative) return;
    const fs::path path = asset_dir_ / *relative;
    const std::string name = (fs::path(file_).parent_path() / *relative).string();
    if (std::find(including_.begin(), including_.end(), name) != including_.end()) {
      Report(include.loc, "parts include each other in a circle: " + name);
      return;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open() || fs::is_directory(path)) {
      Report(include.loc, "cannot read the part " + name);
      return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    Json& root = parts_.emplace_back();
    try {
      root = Json::parse(text.str(), nullptr, true, true);
    } catch (const Json::parse_error& e) {
      problems_.push_back({name, "", ParseMessage(e)});
      return;
    }
    const View top{&root, Loc{name}, nullptr};
    if (!ExpectObject(top)) return;
    CheckKeys(top, {"templates", "objects", "components"});
    including_.push_back(name);
    if (auto templates = Member(top, "templates")) LoadTemplates(*templates);
    if (auto objects = Member(top, "objects")) LoadObjects(*objects, parent);
    if (auto components = Member(top, "components")) component_lists_.push_back(*components);
    including_.pop_back();
  }

  void LoadObject(const View& v, Node* parent) {
    if (!ExpectObject(v)) return;
    if (v->contains("include")) {
      LoadPart(v, parent);
      return;
    }
    if (v->contains("use")) {
      LoadInstance(v, parent);
      return;
    }
    CheckKeys(v, {"name", "active", "rect", "scale", "alpha", "label", "image", "button", "clips",
                  "children"});
    std::string name;
    if (auto n = Member(v, "name")) {
      if (auto s = ReadString(*n)) {
        auto seen = name_places_.find(*s);
        if (!IsWord(*s)) {
          Report(n->loc, "an object name is a word without spaces");
        } else if (seen != name_places_.end()) {
          Report(n->loc, "object name " + *s + " is already used at " + seen->second);
        } else {
          name_places_.emplace(*s, n->loc.ToString());
          name = *s;
        }
      }
    }
    Node& node = scene_->CreateNode(name, parent);
    if (auto active = Member(v, "active")) {
      if (auto b = ReadBool(*active)) node.SetActive(*b);
    }
    if (auto rect = Member(v, "rect")) LoadRect(*rect, node);
    if (auto scale = Member(v, "scale")) {
      if (auto f = ReadNumber(*scale)) node.scale = *f;
    }
    if (auto alpha = Member(v, "alpha")) {
      if (auto f = ReadNumberIn(*alpha, 0, 1, "alpha is between 0 and 1")) node.alpha = *f;
    }
    auto label = Member(v, "label");
    auto image = Member(v, "image");
    if (label) LoadLabel(*label, node);
    if (image && label) {
      Report(image->loc, "an object carries a label or an image, not both");
    } else if (image) {
      LoadImage(*image, node);
    }
    if (auto button = Member(v, "button")) LoadButton(*button, node);
    if (auto clips = Member(v, "clips")) LoadClips(*clips, node);
    if (auto children = Member(v, "children")) LoadObjects(*children, &node);
  }

  void LoadInstance(const View& v, Node* parent) {
    CheckKeys(v, {"use", "with"});
    const View use = *Member(v, "use");
    auto name = ReadString(use);
    if (!name) return;
    auto found = templates_.find(*name);
    if (found == templates_.end()) {
      Report(use.loc, "no template named " + *name);
      return;
    }
    const Template& t = found->second;
    if (!t.ok) return;  // its own problems are reported already
    if (std::find(expanding_.begin(), expanding_.end(), *name) != expanding_.end()) {
      std::string chain;
      for (const std::string& n : expanding_) chain += n + " uses ";
      Report(use.loc, "templates use each other in a circle: " + chain + *name);
      return;
    }
    Env& env = envs_.emplace_back();
    env.tmpl = *name;
    auto with = Member(v, "with");
    if (with && ExpectObject(*with)) {
      for (auto it = with->json->begin(); it != with->json->end(); ++it) {
        const Loc at = with->loc.Key(it.key());
        if (std::find(t.params.begin(), t.params.end(), it.key()) == t.params.end()) {
          Report(at, "template " + *name + " has no parameter " + it.key());
        } else {
          env.params.emplace(it.key(), View{&it.value(), at, with->env});
        }
      }
    }
    bool complete = true;
    for (const std::string& p : t.params) {
      if (env.params.count(p) == 0) {
        Report(with ? with->loc : v.loc, "template " + *name + " needs parameter " + p);
        complete = false;
      }
    }
    if (!complete) return;
    expanding_.push_back(*name);
    LoadObject(View{t.object, v.loc.Into(*name, t.file), &env}, parent);
    expanding_.pop_back();
  }

  void LoadRect(const View& v, Node& node) {
    if (!v->is_array() || v->size() != 4) {
      Report(v.loc, "a rect is [x, y, width, height]");
      return;
    }
    float value[4] = {};
    for (std::size_t i = 0; i < 4; ++i) {
      const View e = Element(v, i);
      auto f = i < 2 ? ReadNumber(e)
                     : ReadNumberIn(e, 0, std::numeric_limits<float>::max(),
                                    "width and height are not negative");
      if (!f) return;
      value[i] = *f;
    }
    node.x = value[0];
    node.y = value[1];
    node.width = value[2];
    node.height = value[3];
  }

  void LoadLabel(const View& v, Node& node) {
    if (!ExpectObject(v)) return;
    CheckKeys(v, {"text", "size", "color", "align", "bold", "drawn"});
    engine::Label& label = node.AddLabel();
    if (auto text = Member(v, "text")) {
      if (auto s = ReadString(*text)) label.SetText(*s);
    }
    if (auto size = Member(v, "size")) {
      if (auto f = ReadNumberIn(*size, 1, 10000, "a text size is between 1 and 10000")) {
        label.size = *f;
      }
    }
    if (auto color = Member(v, "color")) {
      if (auto c = ReadColor(*color)) label.SetColor(*c);
    }
    if (auto align = Member(v, "align")) {
      if (auto s = ReadString(*align)) {
        if (*s == "left") {
          label.align = Align::kLeft;
        } else if (*s == "center") {
          label.align = Align::kCenter;
        } else if (*s == "right") {
          label.align = Align::kRight;
        } else {
          Report(align->loc, "unknown align " + Quote(*s) + " (known: left, center, right)");
        }
      }
    }
    if (auto bold = Member(v, "bold")) {
      if (auto b = ReadBool(*bold)) label.bold = *b;
    }
    if (auto drawn = Member(v, "drawn")) {
      if (auto b = ReadBool(*drawn)) label.SetDrawn(*b);
    }
  }

  void LoadImage(const View& v, Node& node) {
    if (!ExpectObject(v)) return;
    CheckKeys(v, {"art", "color", "fill", "radius"});
    engine::Image& image = node.AddImage();
    if (auto art = Member(v, "art")) {
      if (auto s = ReadString(*art)) {
        std::error_code error;
        if (s->empty() || !fs::is_regular_file(asset_dir_ / *s, error)) {
          Report(art->loc, "art file " + Quote(*s) + " not found in " + asset_dir_.string());
        } else {
          image.art = *s;
        }
      }
    }
    if (auto color = Member(v, "color")) {
      if (auto c = ReadColor(*color)) image.SetColor(*c);
    }
    if (auto fill = Member(v, "fill")) {
      if (auto f = ReadNumberIn(*fill, 0, 1, "fill is between 0 and 1")) image.SetFill(*f);
    }
    if (auto radius = Member(v, "radius")) {
      if (auto f = ReadNumberIn(*radius, 0, std::numeric_limits<float>::max(),
                                "the radius is not negative")) {
        image.corner_radius = *f;
      }
    }
  }

  void LoadButton(const View& v, Node& node) {
    if (!ExpectObject(v)) return;
    CheckKeys(v, {"actions", "interactable"});
    engine::Button& button = node.AddButton();
    if (auto actions = Member(v, "actions")) {
      if (ExpectArray(*actions)) {
        PendingActions& pending = actions_.emplace_back();
        pending.button = &button;
        for (std::size_t i = 0; i < actions->json->size(); ++i) {
          const View a = Element(*actions, i);
          if (auto s = ReadString(a)) pending.actions.emplace_back(*s, a.loc);
        }
      }
    }
    if (auto on = Member(v, "interactable")) {
      if (auto b = ReadBool(*on)) button.SetInteractable(*b);
    }
  }

  void LoadClips(const View& v, Node& node) {
    Animator& animator = node.AddAnimator();
    if (!ExpectObject(v)) return;
    std::vector<Clip> clips;
    ForEachMember(v, [&](const std::string& name, const View& def) {
      if (!IsWord(name)) Report(def.loc, "a clip name is a word without spaces");
      Clip& clip = clips.emplace_back();
      clip.name = name;
      if (!ExpectObject(def)) return;
      CheckKeys(def, {"tracks"});
      auto tracks = Member(def, "tracks");
      if (!tracks || !ExpectArray(*tracks)) return;
      for (std::size_t i = 0; i < tracks->json->size(); ++i) {
        Track& track = clip.tracks.emplace_back();
        track.target = &node;
        LoadTrack(Element(*tracks, i), node, clips.size() - 1, i, track);
        if (!track.keys.empty()) clip.length = std::max(clip.length, track.keys.back().time);
      }
    });
    animator.clips = std::move(clips);
  }

  void LoadTrack(const View& v, Node& node, std::size_t clip, std::size_t index, Track& track) {
    if (!ExpectObject(v)) return;
    CheckKeys(v, {"target", "property", "easing", "keys"});
    if (auto target = Member(v, "target")) {
      if (auto s = ReadString(*target)) targets_.push_back({&node, clip, index, *s, target->loc});
    }
    if (auto property = Member(v, "property")) {
      if (auto s = ReadString(*property)) {
        bool known = false;
        for (Property p : {Property::kX, Property::kY, Property::kScale, Property::kAlpha}) {
          if (*s == PropertyName(p)) {
            track.property = p;
            known = true;
          }
        }
        if (!known) {
          Report(property->loc, "unknown property " + Quote(*s) + " (known: x, y, scale, alpha)");
        }
      }
    } else {
      Report(v.loc, "a track needs a \"property\"");
    }
    if (auto easing = Member(v, "easing")) {
      if (auto s = ReadString(*easing)) {
        if (*s == "linear") {
          track.easing = Easing::kLinear;
        } else if (*s == "ease-in") {
          track.easing = Easing::kEaseIn;
        } else if (*s == "ease-out") {
          track.easing = Easing::kEaseOut;
        } else if (*s == "ease-in-out") {
          track.easing = Easing::kEaseInOut;
        } else {
          Report(easing->loc, "unknown easing " + Quote(*s) +
                                  " (known: linear, ease-in, ease-out, ease-in-out)");
        }
      }
    }
    auto keys = Member(v, "keys");
    if (!keys) {
      Report(v.loc, "a track needs \"keys\"");
      return;
    }
    if (!ExpectArray(*keys)) return;
    if (keys->json->empty()) {
      Report(keys->loc, "a track needs at least one key");
      return;
    }
    const float kMax = std::numeric_limits<float>::max();
    std::string last_time;
    for (std::size_t i = 0; i < keys->json->size(); ++i) {
      const View key = Element(*keys, i);
      if (!key->is_array() || key->size() != 2) {
        Report(key.loc, "a key is [time, value]");
        continue;
      }
      const View time_view = Element(key, 0);
      auto time = ReadNumberIn(time_view, 0, kMax, "a key's time is not negative");
      auto value = ReadNumber(Element(key, 1));
      if (!time || !value) continue;
      const std::string time_text = time_view->dump();
      if (!track.keys.empty() && *time < track.keys.back().time) {
        Report(key.loc, "keys go in time order, and this one at " + time_text +
                            " s comes after one at " + last_time + " s");
        continue;
      }
      track.keys.push_back({*time, *value});
      last_time = time_text;
    }
  }

  // --- references -------------------------------------------------------------------------

  Node* FindObject(const std::string& name, const Loc& loc) {
    Node* node = scene_->Find(name);
    if (node == nullptr) Report(loc, "no object named " + name);
    return node;
  }

  void ResolveTargets() {
    for (const PendingTarget& t : targets_) {
      if (Node* node = FindObject(t.name, t.loc)) {
        t.owner->animator()->clips[t.clip].tracks[t.track].target = node;
      }
    }
  }

  void ResolveActions() {
    for (PendingActions& pending : actions_) {
      for (const auto& [text, loc] : pending.actions) {
        if (auto action = ParseAction(text, loc)) pending.button->actions.push_back(*action);
      }
    }
  }

  std::optional<Action> ParseAction(const std::string& text, const Loc& loc) {
    const std::vector<std::string> words = Words(text);
    Action action;
    if (words.size() == 1 && words[0].find('.') != std::string::npos) {
      const std::size_t dot = words[0].find('.');
      const std::string type = words[0].substr(0, dot);
      const std::string op = words[0].substr(dot + 1);
      ComponentEntry* entry = registry_.Find(type);
      if (entry == nullptr) {
        Report(loc, "no component named " + type);
        return std::nullopt;
      }
      action.operation = entry->Operation(op);
      if (action.operation == nullptr) {
        Report(loc, "component " + type + " has no operation " + op);
        return std::nullopt;
      }
      action.kind = Action::Kind::kOperation;
      action.component = entry->component;
      return action;
    }
    if (words.size() == 2 && (words[0] == "show" || words[0] == "hide")) {
      action.kind = words[0] == "show" ? Action::Kind::kShow : Action::Kind::kHide;
      action.node = FindObject(words[1], loc);
      if (action.node == nullptr) return std::nullopt;
      return action;
    }
    if (words.size() == 3 && words[0] == "play") {
      action.kind = Action::Kind::kPlay;
      action.node = FindObject(words[1], loc);
      if (action.node == nullptr) return std::nullopt;
      Animator* animator = action.node->animator();
      action.clip = animator != nullptr ? animator->Find(words[2]) : nullptr;
      if (animator == nullptr) {
        Report(loc, "object " + words[1] + " has no clips");
      } else if (action.clip == nullptr) {
        Report(loc, "object " + words[1] + " has no clip " + words[2]);
      }
      if (action.clip == nullptr) return std::nullopt;
      return action;
    }
    if (words.size() == 2 && words[0] == "buy") {
      if (std::find(products_.begin(), products_.end(), words[1]) == products_.end()) {
        std::string known;
        for (const std::string& p : products_) known += (known.empty() ? "" : ", ") + p;
        Report(loc, "no product " + words[1] + " on sale (purchases.json sells: " +
                        (known.empty() ? "nothing" : known) + ")");
        return std::nullopt;
      }
      action.kind = Action::Kind::kBuy;
      action.product = words[1];
      return action;
    }
    Report(loc, "unknown action " + Quote(text) +
                    "; an action is Component.OPERATION, show NAME, hide NAME, play NAME CLIP or "
                    "buy PRODUCT");
    return std::nullopt;
  }

  /// True when the object plays every clip in `clips`; `why` names who needs them.
  bool CheckClips(Node& node, std::span<const std::string_view> clips, const Loc& loc,
                  const std::string& why) {
    Animator* animator = node.animator();
    if (animator == nullptr) {
      Report(loc, "object " + node.name() + " has no clips, and " + why + " plays some");
      return false;
    }
    bool ok = true;
    for (std::string_view clip : clips) {
      if (animator->Find(clip) == nullptr) {
        Report(loc, "object " + node.name() + " has no clip " + std::string(clip) + ", which " +
                        why + " plays");
        ok = false;
      }
    }
    return ok;
  }

  // --- components -------------------------------------------------------------------------

  void LoadComponents(const View& top) {
    std::map<std::string_view, std::string> seen;  // type -> where it was set up
    bool readable = true;
    for (const View& components : component_lists_) {
      if (!ExpectObject(components)) {
        readable = false;
        continue;
      }
      ForEachMember(components, [&](const std::string& type, const View& def) {
        ComponentEntry* entry = registry_.Find(type);
        if (entry == nullptr) {
          Report(def.loc, "no component named " + type);
          return;
        }
        if (auto known = seen.find(entry->type); known != seen.end()) {
          Report(def.loc, "component " + type + " is already set up in " + known->second);
          return;
        }
        seen.emplace(entry->type, def.loc.file() + ": " + def.loc.ToString());
        LoadComponent(*entry, def);
      });
    }
    if (!readable) return;
    auto components = Member(top, "components");
    for (const auto& entry : registry_.entries()) {
      if (seen.count(entry->type) == 0) {
        Report(components ? components->loc : top.loc,
               "component " + std::string(entry->type) + " is missing from \"components\"");
      }
    }
  }

  void LoadComponent(ComponentEntry& entry, const View& v) {
    if (!ExpectObject(v)) return;
    CheckKeys(v, {"on", "fields"});
    const std::string type(entry.type);
    const HostInfo& host = entry.schema.host();
    Node* host_node = nullptr;
    if (auto on = Member(v, "on")) {
      if (auto name = ReadString(*on)) {
        host_node = FindObject(*name, on->loc);
        if (host_node != nullptr && !host.clips.empty()) {
          CheckClips(*host_node, host.clips, on->loc, type);
        }
      }
    } else if (host.required) {
      Report(v.loc, "component " + type + " needs \"on\": the object that carries it");
    }
    apply_.push_back([&entry, host_node] { entry.host = host_node; });

    auto fields = Member(v, "fields");
    if (fields && !ExpectObject(*fields)) return;
    std::set<std::string_view> given;
    if (fields) {
      ForEachMember(*fields, [&](const std::string& name, const View& value) {
        const FieldInfo* info = entry.Field(name);
        if (info == nullptr) {
          Report(value.loc, "component " + type + " has no field " + name);
        } else if (info->origin == Origin::kComponent) {
          Report(value.loc, "field " + type + "." + name + " is set by the component");
        } else {
          given.insert(info->name);
          LoadField(type, *info, value);
        }
      });
    }
    for (const FieldInfo& info : entry.schema.fields()) {
      if (info.origin == Origin::kScene && given.count(info.name) == 0) {
        Report(fields ? fields->loc : v.loc,
               "field " + type + "." + std::string(info.name) + " is not set");
      }
    }
  }

  template <class T>
  void Assign(const FieldInfo& info, T value) {
    apply_.push_back([address = info.address, value] { *static_cast<T*>(address) = value; });
  }

  void LoadField(const std::string& type, const FieldInfo& info, const View& v) {
    const std::string field = "field " + type + "." + std::string(info.name);
    switch (info.type) {
      case FieldType::kInt: {
        constexpr auto kLow = std::numeric_limits<std::int32_t>::min();
        constexpr auto kHigh = std::numeric_limits<std::int32_t>::max();
        const bool fits = v->is_number_unsigned() ? v->get<std::uint64_t>() <= kHigh
                          : v->is_number_integer()
                              ? v->get<std::int64_t>() >= kLow && v->get<std::int64_t>() <= kHigh
                              : false;
        if (!fits) {
          Report(v.loc, field + " is a whole number from " + std::to_string(kLow) + " to " +
                            std::to_string(kHigh) + ", got " + v->dump());
          return;
        }
        Assign(info, static_cast<std::int32_t>(v->get<std::int64_t>()));
        return;
      }
      case FieldType::kFloat:
        if (auto f = ReadNumber(v)) Assign(info, *f);
        return;
      case FieldType::kBool:
        if (auto b = ReadBool(v)) Assign(info, *b);
        return;
      case FieldType::kText:
        Report(v.loc, field + " is set by the component");
        return;
      case FieldType::kObject:
      case FieldType::kLabel:
      case FieldType::kImage:
        LoadObjectField(field, info, v);
        return;
      case FieldType::kComponent:
        LoadComponentField(field, info, v);
        return;
    }
  }

  void LoadObjectField(const std::string& field, const FieldInfo& info, const View& v) {
    auto name = ReadString(v);
    if (!name) return;
    Node* node = FindObject(*name, v.loc);
    if (node == nullptr) return;
    auto lacks = [&](std::string_view part) {
      Report(v.loc,
             "object " + *name + " has no " + std::string(part) + ", which " + field + " needs");
    };
    switch (info.type) {
      case FieldType::kLabel:
        if (node->label() == nullptr) return lacks("label");
        Assign<TextLabel*>(info, node->label());
        return;
      case FieldType::kImage:
        if (node->image() == nullptr) return lacks("image");
        Assign<UiImage*>(info, node->image());
        return;
      default:
        break;
    }
    bool ok = true;
    if (info.needs.button && node->button() == nullptr) {
      lacks("button");
      ok = false;
    }
    if (info.needs.image && node->image() == nullptr) {
      lacks("image");
      ok = false;
    }
    if (info.needs.animation && info.clips.empty() && node->animator() == nullptr) {
      lacks("clips");
      ok = false;
    }
    if (!info.clips.empty() && !CheckClips(*node, info.clips, v.loc, field)) ok = false;
    if (ok) Assign<UiObject*>(info, node);
  }

  void LoadComponentField(const std::string& field, const FieldInfo& info, const View& v) {
    auto name = ReadString(v);
    if (!name) return;
    ComponentEntry* target = registry_.Find(*name);
    if (target == nullptr) {
      Report(v.loc, "no component named " + *name);
      return;
    }
    // A trial assignment into scratch space: the field itself changes only when the whole
    // scene is sound.
    alignas(void*) std::byte scratch[sizeof(void*)];
    if (info.assign_component == nullptr || !info.assign_component(scratch, *target->component)) {
      Report(v.loc, field + " names a component of type " + std::string(info.component_type) +
                        ", and " + *name + " is not one");
      return;
    }
    apply_.push_back([&info, component = target->component] {
      info.assign_component(info.address, *component);
    });
  }

  struct PendingTarget {
    Node* owner;
    std::size_t clip;
    std::size_t track;
    std::string name;
    Loc loc;
  };
  struct PendingActions {
    engine::Button* button = nullptr;
    std::vector<std::pair<std::string, Loc>> actions;
  };

  std::string file_;
  fs::path asset_dir_;
  Registry& registry_;
  std::span<const std::string> products_;
  std::unique_ptr<Scene> scene_;
  std::vector<Problem> problems_;
  std::deque<Json> owned_;  // texts made by substitution; a deque keeps them where they are
  std::deque<Env> envs_;
  std::map<std::string, Template, std::less<>> templates_;
  std::vector<std::string> expanding_;
  std::map<std::string, std::string, std::less<>> name_places_;
  std::vector<PendingTarget> targets_;
  std::vector<PendingActions> actions_;
  std::vector<std::function<void()>> apply_;
  std::deque<Json> parts_;  // the part files' JSON, kept for the views into it
  std::vector<std::string> including_;
  std::vector<View> component_lists_;
};

}  // namespace

LoadResult LoadSceneText(std::string_view text, const std::string& file,
                         const std::filesystem::path& asset_dir, Registry& registry,
                         std::span<const std::string> products) {
  return Loader(file, asset_dir, registry, products).Load(text);
}

LoadResult LoadScene(const std::filesystem::path& file, Registry& registry,
                     std::span<const std::string> products) {
  const std::string name = file.string();
  fs::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code error;
  if (!fs::exists(file, error)) {
    return Loader(name, folder, registry, products).Fail("no such file");
  }
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  if (in.is_open() && !fs::is_directory(file, error)) text << in.rdbuf();
  if (!in.is_open() || in.bad() || fs::is_directory(file, error)) {
    return Loader(name, folder, registry, products).Fail("the file cannot be read");
  }
  return Loader(name, folder, registry, products).Load(text.str());
}

}  // namespace outpost::engine
