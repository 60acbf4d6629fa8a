// Template parameters in strings: a whole "${P}" stands for the value passed as P, whatever its
// type; "${P}" inside a longer text puts a string or number there.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "engine/loader/location.h"

namespace outpost::engine::loader {

class Substitution {
 public:
  explicit Substitution(Reports& reports) : reports_(reports) {}

  /// Applies the parameters in force to a string value; any other value is returned as it is.
  View Resolve(View v);
  /// Every "${X}" in a template's object names one of its parameters, whether or not it is
  /// ever used.
  void CheckPlaceholders(const Json& j, const Loc& loc, const std::string& tmpl,
                         const std::vector<std::string>& params);

 private:
  Reports& reports_;
  std::deque<Json> owned_;  // texts made by substitution; a deque keeps them where they are
};

}  // namespace outpost::engine::loader
