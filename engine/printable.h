// Text from outside the game (an environment variable, a script line) as it may be shown in a
// message: control characters, quotes and backslashes escaped, so a message stays one line and
// says exactly what was given.
#pragma once

#include <string>
#include <string_view>

namespace outpost::engine {

/// "\n", "\r", "\t", "\"" and "\\" as those escapes, other bytes below 0x20 and 0x7f as
/// "\xHH"; everything else (UTF-8 text included) as it is.
std::string Printable(std::string_view text);

}  // namespace outpost::engine
