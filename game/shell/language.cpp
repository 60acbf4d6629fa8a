#include "game/shell/language.h"

namespace outpost {

void Language::Describe(Schema& schema) { schema.Int("LANGUAGE", LANGUAGE); }

}  // namespace outpost
