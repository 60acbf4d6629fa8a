// Text from outside the game (an environment variable, a script line) as it may be shown in a
// message: control characters escaped, so a message stays one line and says exactly what was
// given, and a stray CR or NUL cannot garble or cut it.
#pragma once

#include <string>
#include <string_view>

namespace outpost::engine {

/// How the text stands in its message.
enum class Shown {
  /// Between double quotes: '"' and '\' are escaped too, so the quoted text is exact.
  kQuoted,
  /// A whole message with its own quotes and JSON escapes: only control characters change.
  kWhole,
};

/// "\n", "\r" and "\t" as those escapes, other bytes below 0x20 and 0x7f as "\xHH" (and for
/// kQuoted "\"" and "\\"); everything else (UTF-8 text included) as it is.
std::string Printable(std::string_view text, Shown shown = Shown::kQuoted);

}  // namespace outpost::engine
