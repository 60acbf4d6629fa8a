// Templates: named objects with parameters, defined under "templates" in the scene or a part,
// and instances {"use": NAME, "with": {...}} that stand for a template's object.
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/loader/location.h"
#include "engine/loader/substitution.h"
#include "engine/loader/values.h"

namespace outpost::engine::loader {

class Templates {
 public:
  Templates(Values& values, Substitution& substitution)
      : values_(values), substitution_(substitution) {}

  /// The "templates" object of a file.
  void Load(const View& definitions);
  /// The object an instance stands for, with its parameters in force; nothing when the
  /// instance is refused (reported). Call Leave() once the object is loaded.
  std::optional<View> Enter(const View& instance);
  void Leave() { expanding_.pop_back(); }

 private:
  struct Template {
    std::string file;
    std::vector<std::string> params;
    const Json* object = nullptr;
    bool ok = true;
  };

  void LoadParams(const View& params, Template& t);

  Values& values_;
  Substitution& substitution_;
  std::map<std::string, Template, std::less<>> templates_;
  std::vector<std::string> expanding_;
  std::deque<Env> envs_;  // a deque keeps each where it is, for the views that point at it
};

}  // namespace outpost::engine::loader
