// Text from outside (a script line, an environment variable) quoted in a message: control
// characters are written as escapes, so a stray CR or NUL cannot garble or cut the message.
#pragma once

#include <string>
#include <string_view>

namespace outpost::engine {

/// `text` with \n, \r and \t written as those escapes and every other control character
/// (below 0x20, and 0x7f) as \xHH. All else, backslashes and UTF-8 included, is kept as it is.
std::string Printable(std::string_view text);

}  // namespace outpost::engine
