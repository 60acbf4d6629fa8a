#include "game/shop/shop.h"

namespace outpost {

void Shop::Describe(Schema&) {}

}  // namespace outpost
