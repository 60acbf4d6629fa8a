// Breaking a label's text into the lines it is drawn in.
#pragma once

#include <string_view>
#include <vector>

#include "engine/render/draw_list.h"

namespace outpost::engine::render {

/// Splits `text` at its "\n" breaks, then between words wherever a line would be wider than
/// `max_width` (no limit when it is not above zero). A word wider than the limit keeps a line of
/// its own rather than being cut. Spaces at a break are dropped. `lines` views into `text`.
void WrapText(std::string_view text, float max_width, int px, bool bold, TextMetrics& metrics,
              std::vector<std::string_view>& lines);

}  // namespace outpost::engine::render
