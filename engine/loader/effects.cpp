/*
 * Reads effect definitions from JSON into the scene's list of effects. Load checks each name and
 * passes the body to LoadEffect, which fills one definition through the loaders for particles,
 * tweens, text and crowd, and works out its length from what they read. Values outside their range
 * are reported through the shared Values and skipped, leaving the default in place, so reading
 * goes on and later problems are found too. The names already used are kept in the loader itself,
 * so they are compared across calls of Load.
 */
#include "engine/loader/effects.h"

#include <algorithm>
#include <limits>
#include <system_error>

namespace outpost::engine::loader {

namespace {

namespace fs = std::filesystem;
using effects::TweenProperty;

// Stands for "no upper limit" where a range check needs one.
constexpr float kMaxFloat = std::numeric_limits<float>::max();

bool IsWord(std::string_view s) {
  return !s.empty() && std::none_of(s.begin(), s.end(), [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
  });
}

// Ties a property's JSON name to its enum value. LoadTween picks one row and uses it both to read
// the keys and to word problems about them.
struct PropertyName {
  std::string_view name;
  TweenProperty property;
  const char* value;  // what a key's value is, for messages
};
constexpr PropertyName kProperties[] = {
    {"offset", TweenProperty::kOffset, "[dx, dy]"},
    {"path", TweenProperty::kPath, "a number"},
    {"scale", TweenProperty::kScale, "a number"},
    {"color", TweenProperty::kColor, "a colour"},
};

}  // namespace

// Nothing comes back both for an absent member, which is not a problem here, and for a refused
// one. A caller that requires the member has to report its absence itself.
std::optional<float> EffectLoader::Number(const View& object, std::string_view key, float low,
                                          float high, std::string_view what) {
  auto v = values_.Member(object, key);
  if (!v) return std::nullopt;
  return values_.ReadNumberIn(*v, low, high, what);
}

void EffectLoader::Load(const View& v) {
  if (!values_.ExpectObject(v)) return;
  values_.ForEachMember(v, [&](const std::string& name, const View& def) {
    if (!IsWord(name)) {
      values_.Report(def.loc, "an effect name is a word without spaces");
      return;
    }
    if (auto seen = places_.find(name); seen != places_.end()) {
      values_.Report(def.loc, "effect " + name + " is already defined at " + seen->second);
      return;
    }
    // Recorded before the body is read, so a second definition is a duplicate even when the first
    // one has problems.
    places_.emplace(name, def.loc.file() + ": " + def.loc.ToString());
    LoadEffect(name, def);
  });
}

void EffectLoader::LoadEffect(const std::string& name, const View& v) {
  if (!values_.ExpectObject(v)) return;
  values_.CheckKeys(v, {"particles", "tweens", "text", "crowd", "hold"});
  effects::Definition def;
  def.name = name;
  if (auto particles = values_.Member(v, "particles")) {
    // Created before its contents are checked, so bad particles do not also bring the "needs
    // particles or tweens" problem below.
    def.particles.emplace();
    LoadParticles(*particles, *def.particles);
    // The length grows to the longest part: with a life of 0.5 and a tween whose last key is at
    // 1.2, it becomes at least 1.2.
    def.length = std::max(def.length, def.particles->life);
  }
  if (auto tweens = values_.Member(v, "tweens"); tweens && values_.ExpectArray(*tweens)) {
    for (std::size_t i = 0; i < tweens->json->size(); ++i) {
      effects::Tween& tween = def.tweens.emplace_back();
      LoadTween(values_.Element(*tweens, i), tween);
      // The last key is the latest one because LoadTween keeps them in time order. The test
      // matters, since every key may have been refused and back() needs one.
      if (!tween.keys.empty()) def.length = std::max(def.length, tween.keys.back().time);
    }
  }
  if (auto text = values_.Member(v, "text")) LoadText(*text, def.text);
  if (auto crowd = values_.Member(v, "crowd")) LoadCrowd(*crowd, def.crowd);
  if (auto hold = values_.Member(v, "hold")) {
    if (auto b = values_.ReadBool(*hold)) def.hold = *b;
  }
  // An empty "tweens" array counts as having none.
  if (!def.particles && def.tweens.empty()) {
    values_.Report(v.loc, "an effect needs \"particles\" or \"tweens\"");
  }
  // Added even when problems were reported, so an entry in the list does not mean its definition
  // was sound.
  scene_.effects.push_back(std::move(def));
}

void EffectLoader::LoadParticles(const View& v, effects::Particles& p) {
  if (!values_.ExpectObject(v)) return;
  values_.CheckKeys(
      v, {"count", "speed", "spread", "direction", "gravity", "life", "size", "colors", "image"});
  if (auto count = values_.Member(v, "count")) {
    // The type test comes first because get on a value that is not a number would throw. It also
    // refuses 20.0, which is not stored as an integer.
    if (!(*count)->is_number_integer() || (*count)->get<std::int64_t>() < 1 ||
        (*count)->get<std::int64_t>() > 256) {
      values_.Report(count->loc, "count is a whole number from 1 to 256");
    } else {
      p.count = static_cast<int>((*count)->get<std::int64_t>());
    }
  } else {
    values_.Report(v.loc, "particles need a \"count\"");
  }
  if (auto f = Number(v, "speed", 0, kMaxFloat, "the speed is not negative")) p.speed = *f;
  if (auto f = Number(v, "spread", 0, 360, "the spread is from 0 to 360 degrees")) p.spread = *f;
  if (auto f = Number(v, "direction", -360, 360, "the direction is from -360 to 360 degrees")) {
    p.direction = *f;
  }
  if (auto g = values_.Member(v, "gravity")) {
    if (auto f = values_.ReadNumber(*g)) p.gravity = *f;
  }
  // Number stays silent about an absent member, so a missing life is reported here.
  if (!v->contains("life")) values_.Report(v.loc, "particles need a \"life\"");
  if (auto f = Number(v, "life", 0.001f, 60, "a life is from 0.001 to 60 seconds")) p.life = *f;
  if (auto f = Number(v, "size", 0.001f, 10000, "a size is from 0.001 to 10000")) p.size = *f;
  if (auto colors = values_.Member(v, "colors"); colors && values_.ExpectArray(*colors)) {
    // The share of the last key kept. Equal shares pass, and a refused key does not move it: for
    // 0, 0.6, 0.4, 0.8 only 0.4 is refused.
    float last = 0;
    for (std::size_t i = 0; i < (*colors)->size(); ++i) {
      const View key = values_.Element(*colors, i);
      if (!key->is_array() || key->size() != 2) {
        values_.Report(key.loc, "a colour key is [share of life from 0 to 1, colour]");
        continue;
      }
      auto at = values_.ReadNumberIn(values_.Element(key, 0), 0, 1,
                                     "a colour key's share of life is from 0 to 1");
      auto color = values_.ReadColor(values_.Element(key, 1));
      // Tested only after both halves are read, so a key with a bad share and a bad colour gets
      // both problems.
      if (!at || !color) continue;
      if (*at < last) {
        values_.Report(key.loc, "colour keys go in order of life");
        continue;
      }
      last = *at;
      p.colors.push_back({*at, *color});
    }
  }
  // Without usable keys there is one default colour from the start of life, so the list is not
  // empty after this point.
  if (p.colors.empty()) p.colors.push_back({0, Rgba{}});
  if (auto image = values_.Member(v, "image")) {
    if (auto s = values_.ReadString(*image)) {
      std::error_code error;
      // With the error code passed in, a path that cannot be examined gives false instead of
      // throwing, and so ends up as "not found".
      if (s->empty() || !fs::is_regular_file(asset_dir_ / *s, error)) {
        values_.Report(image->loc,
                       "art file " + json::Quote(*s) + " not found in " + asset_dir_.string());
      } else {
        // Keeps the name as written in the JSON, not joined to asset_dir_.
        p.image = *s;
      }
    }
  }
}

void EffectLoader::LoadTween(const View& v, effects::Tween& tween) {
  if (!values_.ExpectObject(v)) return;
  values_.CheckKeys(v, {"property", "easing", "keys"});
  // Stays null when the property is absent or unknown. The keys are still read then, but only
  // their shape and time can be checked.
  const PropertyName* kind = nullptr;
  if (auto property = values_.Member(v, "property")) {
    if (auto s = values_.ReadString(*property)) {
      for (const PropertyName& p : kProperties) {
        if (p.name == *s) kind = &p;
      }
      if (kind == nullptr) {
        values_.Report(property->loc, "unknown property " + json::Quote(*s) +
                                          " (known: offset, path, scale, color)");
      } else {
        tween.property = kind->property;
      }
    }
  } else {
    values_.Report(v.loc, "a tween needs a \"property\"");
  }
  if (auto easing = values_.Member(v, "easing")) {
    if (auto s = values_.ReadString(*easing)) {
      if (*s == "linear") {
        tween.easing = Easing::kLinear;
      } else if (*s == "ease-in") {
        tween.easing = Easing::kEaseIn;
      } else if (*s == "ease-out") {
        tween.easing = Easing::kEaseOut;
      } else if (*s == "ease-in-out") {
        tween.easing = Easing::kEaseInOut;
      } else {
        values_.Report(easing->loc, "unknown easing " + json::Quote(*s) +
                                        " (known: linear, ease-in, ease-out, ease-in-out)");
      }
    }
  }
  auto keys = values_.Member(v, "keys");
  if (!keys) {
    values_.Report(v.loc, "a tween needs \"keys\"");
    return;
  }
  if (!values_.ExpectArray(*keys)) return;
  if ((*keys)->empty()) {
    values_.Report(keys->loc, "a tween needs at least one key");
    return;
  }
  for (std::size_t i = 0; i < (*keys)->size(); ++i) {
    const View key = values_.Element(*keys, i);
    if (!key->is_array() || key->size() != 2) {
      // Names the form that fits the property, such as "[time, [dx, dy]]" for an offset, or plain
      // "value" when the property is not known.
      values_.Report(key.loc, std::string("a key is [time, ") +
                                  (kind != nullptr ? kind->value : "value") + "]");
      continue;
    }
    auto time = values_.ReadNumberIn(values_.Element(key, 0), 0, 60,
                                     "a key's time is from 0 to 60 seconds");
    const View value = values_.Element(key, 1);
    effects::TweenKey k;
    // Gathers the outcome of the time and the value, so both are read and reported before the key
    // is dropped.
    bool ok = time.has_value();
    // Comes after the time check, so a bad time is reported even when the value's form cannot be
    // known.
    if (kind == nullptr) continue;
    switch (kind->property) {
      case TweenProperty::kOffset:
        if (!value->is_array() || value->size() != 2) {
          values_.Report(value.loc, "an offset is [dx, dy]");
          ok = false;
        } else {
          // Reads both numbers even if the first is bad, so each gets its own problem.
          for (std::size_t j = 0; j < 2; ++j) {
            auto f = values_.ReadNumber(values_.Element(value, j));
            ok = ok && f.has_value();
            if (f) k.value[j] = *f;
          }
        }
        break;
      case TweenProperty::kPath:
      case TweenProperty::kScale: {
        // Both use only the first slot of the value. A scale is limited to 0 to 100, while a path
        // takes any number ReadNumber accepts.
        auto f = kind->property == TweenProperty::kScale
                     ? values_.ReadNumberIn(value, 0, 100, "a scale is from 0 to 100")
                     : values_.ReadNumber(value);
        ok = ok && f.has_value();
        if (f) k.value[0] = *f;
        break;
      }
      case TweenProperty::kColor: {
        auto c = values_.ReadColor(value);
        ok = ok && c.has_value();
        // The four channels fill the slots in the order r, g, b, a, converted to float without
        // rescaling.
        if (c)
          k.value = {static_cast<float>(c->r), static_cast<float>(c->g), static_cast<float>(c->b),
                     static_cast<float>(c->a)};
        break;
      }
    }
    // Past this point `time` holds a value, which the next line relies on.
    if (!ok) continue;
    k.time = *time;
    // Compared with the last key kept, not the last one written: after 0 and 2, a key at 1 is
    // refused and one at 2 still passes. LoadEffect relies on this order for the effect's length.
    if (!tween.keys.empty() && k.time < tween.keys.back().time) {
      values_.Report(key.loc, "keys go in time order");
      continue;
    }
    tween.keys.push_back(k);
  }
}

// Each member is optional, and one that is absent or refused leaves the look's default as it was.
void EffectLoader::LoadText(const View& v, effects::TextLook& text) {
  if (!values_.ExpectObject(v)) return;
  values_.CheckKeys(v, {"size", "bold", "outline"});
  if (auto f = Number(v, "size", 1, 10000, "a text size is between 1 and 10000")) text.size = *f;
  if (auto bold = values_.Member(v, "bold")) {
    if (auto b = values_.ReadBool(*bold)) text.bold = *b;
  }
  if (auto outline = values_.Member(v, "outline")) {
    if (auto c = values_.ReadColor(*outline)) text.outline = *c;
  }
}

// Everything here is optional too.
void EffectLoader::LoadCrowd(const View& v, effects::Crowd& crowd) {
  if (!values_.ExpectObject(v)) return;
  values_.CheckKeys(v, {"seconds", "step", "most"});
  if (auto f = Number(v, "seconds", 0, 60, "seconds are from 0 to 60")) crowd.seconds = *f;
  if (auto f = Number(v, "step", 0, 10000, "a step is from 0 to 10000")) crowd.step = *f;
  if (auto most = values_.Member(v, "most")) {
    // Zero is allowed, unlike for a particle count. As there, the type is tested before get, which
    // would throw on a string.
    if (!(*most)->is_number_integer() || (*most)->get<std::int64_t>() < 0 ||
        (*most)->get<std::int64_t>() > 16) {
      values_.Report(most->loc, "most is a whole number from 0 to 16");
    } else {
      crowd.most = static_cast<int>((*most)->get<std::int64_t>());
    }
  }
}

}  // namespace outpost::engine::loader
