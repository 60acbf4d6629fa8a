// Reading one value of a scene file: its member or element with the place it came from and the
// template parameters applied, checked for the type and range the loader expects. Every fault
// is reported at the value's place.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "engine/loader/location.h"
#include "engine/loader/substitution.h"
#include "platform/ui.h"

namespace outpost::engine::loader {

class Values {
 public:
  Values(Reports& reports, Substitution& substitution)
      : reports_(reports), substitution_(substitution) {}

  void Report(const Loc& loc, std::string message) { reports_.Report(loc, std::move(message)); }

  std::optional<View> Member(const View& object, std::string_view key);
  View Element(const View& array, std::size_t i);
  template <class F>
  void ForEachMember(const View& object, F&& visit) {
    for (auto it = object->begin(); it != object->end(); ++it) {
      visit(it.key(),
            substitution_.Resolve(View{&it.value(), object.loc.Key(it.key()), object.env}));
    }
  }
  /// Reports every key of `object` that is not one of `known`.
  void CheckKeys(const View& object, std::initializer_list<std::string_view> known);

  bool Expect(const View& v, bool ok, std::string_view what);
  bool ExpectObject(const View& v) { return Expect(v, v->is_object(), "an object"); }
  bool ExpectArray(const View& v) { return Expect(v, v->is_array(), "an array"); }

  std::optional<std::string> ReadString(const View& v);
  std::optional<bool> ReadBool(const View& v);
  /// A number that fits a float.
  std::optional<float> ReadNumber(const View& v);
  /// The same from `low` to `high`; `what` says the range when it is out of it.
  std::optional<float> ReadNumberIn(const View& v, float low, float high, std::string_view what);
  std::optional<Rgba> ReadColor(const View& v);

 private:
  Reports& reports_;
  Substitution& substitution_;
};

}  // namespace outpost::engine::loader
