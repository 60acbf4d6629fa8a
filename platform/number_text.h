// Number-to-text and text-to-number, the one way for the whole program. Exact and independent of
// the C library's locale and of floating-point to_chars, so native and web builds agree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace outpost::numtext {

/// Enough for any double written with up to three decimals.
inline constexpr std::size_t kMaxRounded = 400;
/// Enough for the shortest text of any float.
inline constexpr std::size_t kMaxShortest = 32;
/// Each writer writes nothing and returns 0 when `out` is too short for the whole text.

/// Writes the exact value of `value` rounded to `decimals` (0 to 3) places, an exact half away
/// from zero, with `separator` before the decimals and a '-' for negatives. NaN and infinities
/// are written "NaN", "Infinity" and "-Infinity". Returns the number of characters written.
std::size_t WriteRounded(double value, int decimals, char separator, std::span<char> out);

/// Writes the shortest text that reads back to the same float, always with a '.' or an exponent
/// so that it reads as a float (5000.0, 1e+20); NaN and infinities as for WriteRounded.
std::size_t WriteShortest(float value, std::span<char> out);

/// Writes a 32-bit integer in decimal.
std::size_t WriteInt(std::int64_t value, std::span<char> out);

/// Whole text must be a number: optional sign, digits, optional '.' and digits, optional
/// exponent; "NaN", "Infinity" and "-Infinity" are accepted too. Out of range gives nullopt.
std::optional<float> ParseFloat(std::string_view text);
std::optional<std::int32_t> ParseInt(std::string_view text);

}  // namespace outpost::numtext
