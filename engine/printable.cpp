/*
 * Escapes a text byte by byte for use in a message; the quoted form also escapes quotes and
 * backslashes.
 */
#include "engine/printable.h"

namespace outpost::engine {

std::string Printable(std::string_view text, Shown shown) {
  static constexpr char kHex[] = "0123456789abcdef";
  const bool quoted = shown == Shown::kQuoted;
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Plain char may be signed; without the cast, UTF-8 bytes from 0x80 up could be negative and
    // pass for control characters.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '"':
        out += quoted ? "\\\"" : "\"";
        break;
      case '\\':
        out += quoted ? "\\\\" : "\\";
        break;
      default:
        if (byte < 0x20 || byte == 0x7f) {
          out += "\\x";
          // High half first: 0x1b becomes "\x1b".
          out += kHex[byte >> 4];
          out += kHex[byte & 0xf];
        } else {
          out += c;
        }
    }
  }
  return out;
}

}  // namespace outpost::engine
