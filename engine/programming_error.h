// A mistake in the game's own code found at run time: a call by a name a component does not
// have, a write to a key the save does not hold.
#pragma once

#include <stdexcept>

namespace outpost::engine {

class ProgrammingError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

}  // namespace outpost::engine
