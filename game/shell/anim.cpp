#include "game/shell/anim.h"

namespace outpost {

void Anim::Describe(Schema&) {}

}  // namespace outpost
