#include "platform/number_text.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace outpost::numtext {
namespace {

constexpr std::uint32_t kLimbBase = 1000000000u;
// 2^1024 * 10^3 has 312 decimal digits; 36 limbs of nine digits hold it.
constexpr int kMaxLimbs = 36;

std::size_t Put(std::string_view text, std::span<char> out) {
  if (text.size() > out.size()) return 0;
  std::memcpy(out.data(), text.data(), text.size());
  return text.size();
}

std::size_t WriteNonFinite(double value, std::span<char> out) {
  if (std::isnan(value)) return Put("NaN", out);
  return Put(value < 0 ? "-Infinity" : "Infinity", out);
}

// Writes the decimal digits of `n` backwards, ending just before `end`; returns the first digit.
char* DigitsBackwards(std::uint64_t n, char* end) {
  do {
    *--end = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  return end;
}

// Digits of p * 2^shift, which can run to hundreds of digits; p < 2^64.
char* BigDigitsBackwards(std::uint64_t p, int shift, char* end) {
  std::uint32_t limbs[kMaxLimbs];
  int count = 0;
  do {
    limbs[count++] = static_cast<std::uint32_t>(p % kLimbBase);
    p /= kLimbBase;
  } while (p != 0);
  while (shift > 0) {
    const int step = shift < 32 ? shift : 32;
    shift -= step;
    std::uint64_t carry = 0;
    for (int i = 0; i < count; ++i) {
      const std::uint64_t x = (static_cast<std::uint64_t>(limbs[i]) << step) + carry;
      limbs[i] = static_cast<std::uint32_t>(x % kLimbBase);
      carry = x / kLimbBase;
    }
    while (carry != 0) {
      limbs[count++] = static_cast<std::uint32_t>(carry % kLimbBase);
      carry /= kLimbBase;
    }
  }
  for (int i = 0; i < count - 1; ++i) {
    std::uint32_t limb = limbs[i];
    for (int k = 0; k < 9; ++k) {
      *--end = static_cast<char>('0' + limb % 10);
      limb /= 10;
    }
  }
  return DigitsBackwards(limbs[count - 1], end);
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Consumes one or more digits at `i`.
bool SkipDigits(std::string_view text, std::size_t& i) {
  const std::size_t start = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  return i > start;
}

bool IsDecimalNumber(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (!SkipDigits(text, i)) return false;
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (!SkipDigits(text, i)) return false;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (!SkipDigits(text, i)) return false;
  }
  return i == text.size();
}

// strto* want a terminated string; texts are short, so the heap is only a fallback.
template <typename F>
auto WithTerminated(std::string_view text, F&& f) {
  char small[64];
  if (text.size() < sizeof small) {
    std::memcpy(small, text.data(), text.size());
    small[text.size()] = '\0';
    return f(static_cast<const char*>(small));
  }
  const std::string copy(text);
  return f(copy.c_str());
}

// A decimal candidate digits * 10^exp10 for the shortest search.
struct Decimal {
  std::uint64_t digits;
  int exp10;
};

bool ReadsBackAs(Decimal d, float value) {
  char text[48];
  std::snprintf(text, sizeof text, "%llue%d", static_cast<unsigned long long>(d.digits), d.exp10);
  return std::strtof(text, nullptr) == value;
}

// Shortest digits whose nearest float is `value` (finite, positive). For each length the
// nearest candidate is tried first. Where it misses, only the next candidate up can still read
// back: the rounding interval is symmetric except at a power of two, where it is wider above.
Decimal ShortestDigits(float value) {
  for (int precision = 1;; ++precision) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*e", precision - 1, static_cast<double>(value));
    std::uint64_t digits = 0;
    const char* p = text;
    for (; *p != 'e'; ++p) {
      if (IsDigit(*p)) digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
    }
    const Decimal nearest{digits, std::atoi(p + 1) - (precision - 1)};
    // Nine significant digits always read back to the float.
    if (precision == 9 || ReadsBackAs(nearest, value)) return nearest;
    const Decimal up{digits + 1, nearest.exp10};
    if (ReadsBackAs(up, value)) return up;
  }
}

}  // namespace

std::size_t WriteRounded(double value, int decimals, char separator, std::span<char> out) {
  if (!std::isfinite(value)) return WriteNonFinite(value, out);
  decimals = decimals < 0 ? 0 : (decimals > 3 ? 3 : decimals);
  static constexpr std::uint64_t kPow10[] = {1, 10, 100, 1000};

  // |value| = mantissa * 2^exp2 with an integer mantissa below 2^53, so |value| * 10^decimals
  // is mantissa * 10^decimals * 2^exp2 and below 2^63 before the shift.
  // memcpy, not bit_cast: the web toolchain's library has no bit_cast.
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  const std::uint64_t mantissa = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
  const int exp2 = (biased == 0 ? 1 : biased) - 1075;
  const std::uint64_t scaled = mantissa * kPow10[decimals];

  char buffer[kMaxRounded];
  char* const end = buffer + sizeof buffer;
  char* first = nullptr;
  bool zero = false;
  if (exp2 >= 0) {
    first = BigDigitsBackwards(scaled, exp2, end);
    zero = scaled == 0;
  } else {
    const int shift = -exp2;
    std::uint64_t rounded = 0;
    if (shift < 64) {
      rounded = scaled >> shift;
      const std::uint64_t rest = scaled & ((std::uint64_t{1} << shift) - 1);
      if (rest >= (std::uint64_t{1} << (shift - 1))) ++rounded;
    }
    first = DigitsBackwards(rounded, end);
    zero = rounded == 0;
  }
  while (end - first < decimals + 1) *--first = '0';

  const std::size_t digit_count = static_cast<std::size_t>(end - first);
  const bool negative = value < 0 && !zero;
  const std::size_t length = digit_count + (negative ? 1 : 0) + (decimals > 0 ? 1 : 0);
  if (length > out.size()) return 0;

  char* o = out.data();
  if (negative) *o++ = '-';
  const std::size_t whole = digit_count - static_cast<std::size_t>(decimals);
  std::memcpy(o, first, whole);
  o += whole;
  if (decimals > 0) {
    *o++ = separator;
    std::memcpy(o, first + whole, static_cast<std::size_t>(decimals));
  }
  return length;
}

std::size_t WriteShortest(float value, std::span<char> out) {
  if (!std::isfinite(value)) return WriteNonFinite(value, out);
  char text[kMaxShortest];
  std::size_t n = 0;
  if (std::signbit(value)) text[n++] = '-';
  if (value == 0) {
    std::memcpy(text + n, "0.0", 3);
    return Put(std::string_view(text, n + 3), out);
  }

  Decimal d = ShortestDigits(std::fabs(value));
  while (d.digits % 10 == 0) {
    d.digits /= 10;
    ++d.exp10;
  }
  char digit_text[24];
  const int count = std::snprintf(digit_text, sizeof digit_text, "%llu",
                                  static_cast<unsigned long long>(d.digits));
  // Decimal exponent of the leading digit, as in d.ddd x 10^point.
  const int point = d.exp10 + count - 1;

  if (point >= -4 && point < 16) {
    if (point < 0) {
      text[n++] = '0';
      text[n++] = '.';
      for (int i = -1; i > point; --i) text[n++] = '0';
      for (int i = 0; i < count; ++i) text[n++] = digit_text[i];
    } else {
      for (int i = 0; i <= point; ++i) text[n++] = i < count ? digit_text[i] : '0';
      text[n++] = '.';
      if (count > point + 1) {
        for (int i = point + 1; i < count; ++i) text[n++] = digit_text[i];
      } else {
        text[n++] = '0';
      }
    }
  } else {
    text[n++] = digit_text[0];
    if (count > 1) {
      text[n++] = '.';
      for (int i = 1; i < count; ++i) text[n++] = digit_text[i];
    }
    n += static_cast<std::size_t>(std::snprintf(text + n, sizeof text - n, "e%c%02d",
                                                point < 0 ? '-' : '+', point < 0 ? -point : point));
  }
  return Put(std::string_view(text, n), out);
}

std::size_t WriteInt(std::int64_t value, std::span<char> out) {
  char buffer[24];
  char* const end = buffer + sizeof buffer;
  // Negating in unsigned arithmetic keeps the most negative value defined.
  const std::uint64_t magnitude =
      value < 0 ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
  char* first = DigitsBackwards(magnitude, end);
  if (value < 0) *--first = '-';
  return Put(std::string_view(first, static_cast<std::size_t>(end - first)), out);
}

std::optional<float> ParseFloat(std::string_view text) {
  if (text == "NaN") return std::numeric_limits<float>::quiet_NaN();
  if (text == "Infinity") return std::numeric_limits<float>::infinity();
  if (text == "-Infinity") return -std::numeric_limits<float>::infinity();
  if (!IsDecimalNumber(text)) return std::nullopt;
  const float value = WithTerminated(text, [](const char* s) { return std::strtof(s, nullptr); });
  // Underflow is fine (it reads as zero or a subnormal); overflow is not a float.
  if (std::isinf(value)) return std::nullopt;
  return value;
}

std::optional<std::int32_t> ParseInt(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (!SkipDigits(text, i) || i != text.size()) return std::nullopt;
  struct Result {
    long long value;
    bool overflow;
  };
  const Result r = WithTerminated(text, [](const char* s) {
    errno = 0;
    const long long v = std::strtoll(s, nullptr, 10);
    return Result{v, errno == ERANGE};
  });
  if (r.overflow || r.value < std::numeric_limits<std::int32_t>::min() ||
      r.value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(r.value);
}

}  // namespace outpost::numtext
