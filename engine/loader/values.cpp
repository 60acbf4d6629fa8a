/*
 * Reads single values out of a view and reports a wrong type or range at the value's own place.
 * Member, Element and ForEachMember pass what they find through the substitution first, so the
 * Read methods check the value after parameters are applied. A failed read reports once and
 * returns nothing, which lets callers go on and collect further problems.
 */
#include "engine/loader/values.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace outpost::engine::loader {

// An absent key gives nothing and no report; the caller decides whether it was required.
std::optional<View> Values::Member(const View& object, std::string_view key) {
  auto it = object->find(key);
  if (it == object->end()) return std::nullopt;
  return substitution_.Resolve(View{&*it, object.loc.Key(key), object.env});
}

// The index is not checked here, so it must be below the array's size.
View Values::Element(const View& array, std::size_t i) {
  return substitution_.Resolve(View{&(*array.json)[i], array.loc.Index(i), array.env});
}

void Values::CheckKeys(const View& object, std::initializer_list<std::string_view> known) {
  for (auto it = object->begin(); it != object->end(); ++it) {
    if (auto wrong = json::UnknownKey(it.key(), known)) Report(object.loc.Key(it.key()), *wrong);
  }
}

bool Values::Expect(const View& v, bool ok, std::string_view what) {
  if (!ok) Report(v.loc, json::Expected(what, *v));
  return ok;
}

std::optional<std::string> Values::ReadString(const View& v) {
  if (!Expect(v, v->is_string(), "a string")) return std::nullopt;
  return v->get<std::string>();
}

std::optional<bool> Values::ReadBool(const View& v) {
  if (!Expect(v, v->is_boolean(), "true or false")) return std::nullopt;
  return v->get<bool>();
}

std::optional<float> Values::ReadNumber(const View& v) {
  if (!Expect(v, v->is_number(), "a number")) return std::nullopt;
  const double d = v->get<double>();
  // Written as a negated comparison so that NaN fails too. 1e39 is a valid double but above the
  // float maximum of about 3.4e38, so it is refused before the cast.
  if (!(std::fabs(d) <= std::numeric_limits<float>::max())) {
    Report(v.loc, "the number is too large");
    return std::nullopt;
  }
  return static_cast<float>(d);
}

std::optional<float> Values::ReadNumberIn(const View& v, float low, float high,
                                          std::string_view what) {
  auto f = ReadNumber(v);
  if (f && (*f < low || *f > high)) {
    Report(v.loc, std::string(what));
    return std::nullopt;
  }
  return f;
}

std::optional<Rgba> Values::ReadColor(const View& v) {
  const char* const kShape = "a colour is [r, g, b] or [r, g, b, a] with whole numbers 0 to 255";
  if (!v->is_array() || (v->size() != 3 && v->size() != 4)) {
    Report(v.loc, kShape);
    return std::nullopt;
  }
  // Alpha starts at 255, so [10, 20, 30] reads as opaque.
  std::uint8_t channel[4] = {255, 255, 255, 255};
  bool ok = true;
  // The loop goes on after a bad channel, so each one is reported at its own index.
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

}  // namespace outpost::engine::loader
