#include "game/monetisation/boost.h"

namespace outpost {

void Boost::Describe(Schema&) {}

}  // namespace outpost
