#include "game/monetisation/ads.h"

namespace outpost {

void ADS::Describe(Schema&) {}

}  // namespace outpost
