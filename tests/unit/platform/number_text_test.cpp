/*
 * Pins down how doubles, floats and integers become text and how text is read back, using tables
 * of cases and two broad sweeps. Rounded output is compared with a slow reference that rounds a
 * complete decimal expansion as text. Shortest output is judged by its properties instead: it must
 * parse back to the same float bits, and dropping one digit must lead to a different float. The
 * tests share only constants and stateless helpers, so they can run in any order.
 */
#include "platform/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace outpost::numtext {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr float kInfF = std::numeric_limits<float>::infinity();

// The returned count sets the string's length, so the buffer needs no terminator. A write that
// reports 0 shows up as an empty string.
std::string Rounded(double value, int decimals, char separator = '.') {
  char buffer[kMaxRounded];
  return std::string(buffer, WriteRounded(value, decimals, separator, buffer));
}

std::string Shortest(float value) {
  char buffer[kMaxShortest];
  return std::string(buffer, WriteShortest(value, buffer));
}

// Reference for WriteRounded: the C library prints every digit of a double exactly when asked
// for enough of them, and the rounding is then done on the text.
std::string ExactlyRounded(double value, int decimals, char separator) {
  // The largest double has 309 digits before the point, so the text needs at most 309 + 1 + 1100
  // characters and fits in 1500.
  std::vector<char> text(1500);
  // No double needs more than 1074 decimals, so 1100 leaves nothing for the C library to round.
  // The sign is removed here and decided at the end, once it is known whether the result is zero.
  const int n = std::snprintf(text.data(), text.size(), "%.1100f", std::fabs(value));
  std::string digits(text.data(), static_cast<std::size_t>(n));
  const std::size_t point = digits.find('.');
  std::string whole = digits.substr(0, point);
  // Joining the whole part to the kept decimals without the point lets a carry run straight across
  // it.
  std::string kept = whole + digits.substr(point + 1, static_cast<std::size_t>(decimals));
  const std::string rest = digits.substr(point + 1 + static_cast<std::size_t>(decimals));
  // The first dropped digit settles the rounding because the expansion is exact: 5 or more means
  // at least half, and a tie moves away from zero.
  if (rest[0] >= '5') {
    int i = static_cast<int>(kept.size()) - 1;
    // Trailing nines turn to zeros until a digit can absorb the carry. For 999.9995 at 3 decimals,
    // "999999" becomes "000000", i ends at -1 and a leading 1 gives "1000000".
    for (; i >= 0 && kept[i] == '9'; --i) kept[i] = '0';
    if (i < 0) {
      kept.insert(kept.begin(), '1');
    } else {
      ++kept[i];
    }
  }
  // Splitting from the right keeps the point in place when the carry has added a digit: "1000000"
  // with 3 decimals gives "1000" and "000".
  whole = kept.substr(0, kept.size() - static_cast<std::size_t>(decimals));
  std::string result = whole;
  if (decimals > 0) result += separator + kept.substr(whole.size());
  // Tested after rounding, so -0.0004 at 3 decimals loses its sign while -0.0005 becomes "-0.001".
  const bool all_zero = kept.find_first_not_of('0') == std::string::npos;
  if (value < 0 && !all_zero) result.insert(result.begin(), '-');
  return result;
}

struct RoundedCase {
  double value;
  int decimals;
  char separator;
  const char* expected;
};

// Ties such as 2.5 or 1.0625 are exact in binary and go away from zero, while 2.675 is stored
// slightly low and goes down. 0.49999999999999994 catches rounding by adding 0.5, since that sum
// is already 1.0 in double arithmetic. 4503599627370495.5 at 3 decimals catches scaling by 1000,
// whose product does not fit a double exactly.
TEST(NumberTextRounded, ExactHalvesGoAwayFromZeroAndNearHalvesFollowTheDouble) {
  const RoundedCase cases[] = {
      {0.5, 0, '.', "1"},
      {1.5, 0, '.', "2"},
      {2.5, 0, '.', "3"},
      {-2.5, 0, '.', "-3"},
      {-0.5, 0, '.', "-1"},
      {0.49999999999999994, 0, '.', "0"},
      {4503599627370495.5, 0, '.', "4503599627370496"},
      {4503599627370495.5, 3, '.', "4503599627370495.500"},
      {1.0625, 3, '.', "1.063"},
      {-1.0625, 3, '.', "-1.063"},
      {0.0625, 3, '.', "0.063"},
      {0.0625, 2, '.', "0.06"},
      {0.25, 1, '.', "0.3"},
      {12999.5 * 0.001, 3, '.', "12.999"},  // the double is just below 12.9995
      {1062.5 * 0.001, 3, '.', "1.063"},
      {1.0005, 3, '.', "1.000"},  // just below the half
      {0.0005, 3, '.', "0.001"},  // just above it
      {2.675, 2, '.', "2.67"},
      {999.9995, 3, '.', "1000.000"},  // just above it, and carries into a fourth digit
      {9999.5, 0, '.', "10000"},
  };
  for (const RoundedCase& c : cases) {
    EXPECT_EQ(Rounded(c.value, c.decimals, c.separator), c.expected)
        << c.value << " to " << c.decimals;
  }
}

// A result that rounds to zero carries no sign, unlike the shortest form, which keeps "-0.0". NaN
// is written without a sign, and neither decimals nor separator affects the non-finite words. No
// thousands grouping is added.
TEST(NumberTextRounded, ZeroSignsNonFiniteAndSeparators) {
  const RoundedCase cases[] = {
      {0.0, 0, '.', "0"},         {-0.0, 0, '.', "0"},
      {-0.0, 3, '.', "0.000"},    {-0.4, 0, '.', "0"},
      {-0.0004, 3, '.', "0.000"}, {-0.0005, 3, '.', "-0.001"},
      {kNaN, 0, '.', "NaN"},      {-kNaN, 3, ',', "NaN"},
      {kInf, 3, '.', "Infinity"}, {-kInf, 0, ',', "-Infinity"},
      {1.0625, 3, ',', "1,063"},  {-2.5, 1, ',', "-2,5"},
      {2.5, 0, ',', "3"},         {1234567.0, 3, ',', "1234567,000"},
  };
  for (const RoundedCase& c : cases) {
    EXPECT_EQ(Rounded(c.value, c.decimals, c.separator), c.expected)
        << c.value << " to " << c.decimals;
  }
}

// The expected digits are those of the stored double, not of the literal: 1e23 is held as
// 99999999999999991611392, and 9007199254740993 is not representable and becomes the even
// neighbour below it.
TEST(NumberTextRounded, HugeAndTinyValuesAreWrittenExactly) {
  const RoundedCase cases[] = {
      {1267650600228229401496703205376.0, 0, '.', "1267650600228229401496703205376"},
      {1e22, 1, '.', "10000000000000000000000.0"},
      {1e23, 3, '.', "99999999999999991611392.000"},
      {-1e23, 0, '.', "-99999999999999991611392"},
      {9007199254740993.0, 0, '.', "9007199254740992"},
      {std::numeric_limits<double>::denorm_min(), 3, '.', "0.000"},
      {-std::numeric_limits<double>::min(), 0, '.', "0"},
      {1e-300, 3, '.', "0.000"},
  };
  for (const RoundedCase& c : cases) {
    EXPECT_EQ(Rounded(c.value, c.decimals, c.separator), c.expected)
        << c.value << " to " << c.decimals;
  }
  const std::string max = Rounded(std::numeric_limits<double>::max(), 3, '.');
  // 309 whole digits, then the separator and three decimals.
  EXPECT_EQ(max.size(), 309u + 4u);
  EXPECT_EQ(max.substr(0, 20), "17976931348623157081");
  EXPECT_EQ(max.substr(max.size() - 10), "858368.000");
  // The negative maximum adds a sign to that length, which makes it the case that kMaxRounded has
  // to cover at three decimals.
  EXPECT_LE(Rounded(-std::numeric_limits<double>::max(), 3, ',').size(), kMaxRounded);
}

TEST(NumberTextRounded, AgreesWithTheExactDecimalExpansion) {
  // A fixed seed lets a failing value come up again on the next run of the same build.
  std::mt19937_64 random(20240611);
  std::uniform_real_distribution<double> mantissa(1.0, 2.0);
  std::uniform_int_distribution<int> exponent(-40, 1030);
  std::vector<double> values;
  for (int i = 0; i < 4000; ++i) {
    // The exponent ends up between -70 and 1000, so values run from ones that round to zero up to
    // about 300 digits, and none overflows.
    const double v = std::ldexp(mantissa(random), exponent(random) - 30);
    values.push_back(i % 2 == 0 ? v : -v);
  }
  // Exact halves and their neighbours one ulp either side, where rounding faults show.
  for (std::int64_t k = 0; k < 3000; k += 7) {
    // Powers of two keep the products exact. Scales 1, 0.5, 0.25 and 0.125 give true ties at 0, 1,
    // 2 and 3 decimals respectively: k = 0 with 0.125 is 0.0625, a tie at 3. The two smaller
    // scales give no ties at these precisions.
    for (const double scale : {1.0, 0.5, 0.25, 0.125, 0.0625, 1.0 / 1024}) {
      const double half = (static_cast<double>(k) + 0.5) * scale;
      values.push_back(half);
      values.push_back(std::nextafter(half, 0.0));
      values.push_back(std::nextafter(half, kInf));
      values.push_back(-std::nextafter(half, kInf));
    }
  }
  for (const double v : values) {
    for (int decimals = 0; decimals <= 3; ++decimals) {
      const char separator = decimals % 2 == 0 ? '.' : ',';
      // Hexfloat prints the failing double exactly, which matters when neighbours differ by one
      // ulp.
      ASSERT_EQ(Rounded(v, decimals, separator), ExactlyRounded(v, decimals, separator))
          << std::hexfloat << v << " to " << decimals;
    }
  }
}

// Failure is all or nothing: the count is 0 and the buffer keeps its old contents, with no partial
// digits or lone minus sign. The last write shows that the same buffer works when the text fits.
TEST(NumberTextRounded, TooSmallBufferWritesNothing) {
  char buffer[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(WriteRounded(12345.0, 0, '.', buffer), 0u);
  EXPECT_EQ(WriteRounded(-kInf, 0, '.', buffer), 0u);
  EXPECT_EQ(std::string(buffer, 4), "xxxx");
  EXPECT_EQ(WriteRounded(1.5, 1, '.', buffer), 3u);
  EXPECT_EQ(std::string(buffer, 3), "1.5");
}

struct ShortestCase {
  float value;
  const char* expected;
};

// Fixed notation covers magnitudes from 1e-4 up to but not including 1e16 and has at least one
// decimal; outside that range the exponent has a sign and at least two digits. Places beyond the
// shortest digits are filled with zeros, so 123456789.0f, stored as 123456792, is written
// "123456790.0".
TEST(NumberTextShortest, LaysOutDigitsInFixedOrScientificNotation) {
  const ShortestCase cases[] = {
      {0.0f, "0.0"},
      {-0.0f, "-0.0"},
      {5000.0f, "5000.0"},
      {-2.5f, "-2.5"},
      {0.1f, "0.1"},
      {0.3f, "0.3"},
      {1.0f / 3.0f, "0.33333334"},
      {9999.4f, "9999.4"},
      {16777216.0f, "16777216.0"},
      {123456789.0f, "123456790.0"},
      {999999012864.0f, "999999000000.0"},  // nine digits are not needed to find this float
      {1e15f, "1000000000000000.0"},
      {1e16f, "1e+16"},
      {1.5e16f, "1.5e+16"},
      {1e20f, "1e+20"},
      {0.001f, "0.001"},
      {0.0001f, "0.0001"},
      {0.00001f, "1e-05"},
      {-1.5e-7f, "-1.5e-07"},
      {std::numeric_limits<float>::max(), "3.4028235e+38"},
      {std::numeric_limits<float>::min(), "1.1754944e-38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
      // 2^-96: the nearest eight-digit text misses, the next one up reads back.
      {std::ldexp(1.0f, -96), "1.2621775e-29"},
      {std::numeric_limits<float>::quiet_NaN(), "NaN"},
      {kInfF, "Infinity"},
      {-kInfF, "-Infinity"},
  };
  for (const ShortestCase& c : cases) {
    EXPECT_EQ(Shortest(c.value), c.expected) << std::hexfloat << c.value;
  }
}

// Significant digits and the exponent of the last one, read from a finite non-zero text.
struct Digits {
  std::string digits;
  int exp10 = 0;
};

// Reduces a text to an integer without outer zeros, times a power of ten. "1.5e-07" gives "15" and
// -8; "5000.0" gives "5" and 3. A zero would leave no digits at all, so callers must exclude it.
Digits DigitsOf(const std::string& text) {
  Digits d;
  const std::size_t e = text.find('e');
  const std::string mantissa = text.substr(0, e);
  int exponent = e == std::string::npos ? 0 : std::atoi(text.c_str() + e + 1);
  const std::size_t point = mantissa.find('.');
  for (std::size_t i = 0; i < mantissa.size(); ++i) {
    if (mantissa[i] >= '0' && mantissa[i] <= '9') d.digits += mantissa[i];
    // Each character after the point moves the last digit one power of ten lower.
    if (point != std::string::npos && i > point) --exponent;
  }
  d.digits.erase(0, d.digits.find_first_not_of('0'));
  while (!d.digits.empty() && d.digits.back() == '0') {
    d.digits.pop_back();
    ++exponent;
  }
  d.exp10 = exponent;
  return d;
}

// Uses strtof rather than ParseFloat, so the shortness check does not depend on the parser under
// test. Writing an integer with an exponent also avoids the locale's decimal point.
bool ReadsBack(long long digits, int exp10, float value) {
  const std::string text = std::to_string(digits) + "e" + std::to_string(exp10);
  return std::strtof(text.c_str(), nullptr) == value;
}

TEST(NumberTextShortest, SweepReadsBackBitExactlyWithNoShorterText) {
  std::vector<std::uint32_t> patterns;
  // The 64-bit counter can pass 0xffffffff and end the loop, where a 32-bit one would wrap. The
  // odd stride varies the low mantissa bits; a step of 65536 would leave the low sixteen at zero.
  for (std::uint64_t bits = 0; bits <= 0xffffffffu; bits += 65521) {
    patterns.push_back(static_cast<std::uint32_t>(bits));
  }
  // Float spacing changes at powers of two, so the shortest digits are hardest to choose there and
  // right beside them. Exponent 0 contributes both signed zeros and the smallest subnormals; 255
  // is left out because it encodes infinities and NaNs.
  for (std::uint32_t exponent = 0; exponent < 255; ++exponent) {
    for (std::uint32_t sign : {0u, 0x80000000u}) {
      const std::uint32_t power = sign | (exponent << 23);
      patterns.push_back(power);
      patterns.push_back(power + 1);
      // With exponent 0 the subtraction would leave the neighbourhood of zero and produce a NaN
      // pattern.
      if (exponent > 0) patterns.push_back(power - 1);
    }
  }
  for (const std::uint32_t bits : patterns) {
    const float value = std::bit_cast<float>(bits);
    const std::string text = Shortest(value);
    ASSERT_LE(text.size(), kMaxShortest);
    const std::optional<float> back = ParseFloat(text);
    ASSERT_TRUE(back.has_value()) << text;
    // "NaN" carries neither sign nor payload, so the bits cannot be expected to survive.
    if (std::isnan(value)) {
      EXPECT_TRUE(std::isnan(*back)) << text;
      continue;
    }
    // Comparing bits also tells -0.0 from 0.0, which == would treat as equal.
    ASSERT_EQ(std::bit_cast<std::uint32_t>(*back), bits) << text;
    if (value == 0 || std::isinf(value)) continue;

    // A text one digit shorter would be one of the two that bracket this one.
    const Digits d = DigitsOf(text);
    if (d.digits.size() > 1) {
      // For "0.33333334" the candidates are 3333333 and 3333334, both times 1e-7. The decimals
      // that read back as one float form an unbroken range, so if neither neighbour lies in it, no
      // shorter text does.
      const long long shorter = std::stoll(d.digits) / 10;
      EXPECT_FALSE(ReadsBack(shorter, d.exp10 + 1, std::fabs(value))) << text;
      EXPECT_FALSE(ReadsBack(shorter + 1, d.exp10 + 1, std::fabs(value))) << text;
    }
    // Power of ten of the leading digit: "5000.0" gives 3 + 1 - 1 = 3, and "1e+16" gives 16, the
    // first value that switches to scientific notation.
    const int point = d.exp10 + static_cast<int>(d.digits.size()) - 1;
    const bool scientific = text.find('e') != std::string::npos;
    EXPECT_EQ(scientific, point < -4 || point >= 16) << text;
    if (!scientific) {
      EXPECT_NE(text.find('.'), std::string::npos) << text;
    }
  }
}

struct FloatParseCase {
  const char* text;
  float expected;
};

// Digits are required, with an optional sign, decimals and exponent; leading zeros and long runs
// of decimals are accepted. Underflow is not an error: 1e-50 reads as zero.
TEST(NumberTextParse, AcceptsWholeNumbersInTheGrammar) {
  // Must outlive the table, which holds only a pointer to its characters.
  const std::string long_one = "1." + std::string(80, '0');
  const FloatParseCase cases[] = {
      {"0", 0.0f},
      {"1.5", 1.5f},
      {"+2", 2.0f},
      {"-2.25", -2.25f},
      {"007", 7.0f},
      {"1e3", 1000.0f},
      {"1E3", 1000.0f},
      {"1e+20", 1e20f},
      {"1.5e-07", 1.5e-7f},
      {"999999000000.0", 999999012864.0f},
      {"3.4028235e38", std::numeric_limits<float>::max()},
      {"3.40282356e38", std::numeric_limits<float>::max()},  // below the halfway to 2^128
      {"1e-45", std::numeric_limits<float>::denorm_min()},
      {"1e-50", 0.0f},
      {long_one.c_str(), 1.0f},
      {"Infinity", kInfF},
      {"-Infinity", -kInfF},
  };
  for (const FloatParseCase& c : cases) {
    const std::optional<float> got = ParseFloat(c.text);
    ASSERT_TRUE(got.has_value()) << c.text;
    EXPECT_EQ(*got, c.expected) << c.text;
  }
  // Needs its own check because -0.0 equals 0.0 in the table's comparison.
  EXPECT_TRUE(std::signbit(ParseFloat("-0").value()));
  const std::optional<float> nan = ParseFloat("NaN");
  ASSERT_TRUE(nan.has_value());
  EXPECT_TRUE(std::isnan(*nan));
}

// The whole text must match, with digits on both sides of a point and the special words in exact
// case. "+Infinity" and "-NaN" fail although numbers may carry either sign. 3.4028236e38 lies
// beyond the halfway point to 2^128, so it would round to infinity and is refused.
TEST(NumberTextParse, RejectsAnythingElseAndFloatOverflow) {
  const std::string huge = "1" + std::string(60, '0');
  for (const char* text : {"",         " 1",        "1 ",        "+",      "-",
                           ".5",       "5.",        "1..2",      "--1",    "1e",
                           "1e+",      "1e5.5",     "1,5",       "1.5f",   "0x10",
                           "0x1p3",    "inf",       "-inf",      "nan",    "NAN",
                           "infinity", "+Infinity", "-NaN",      "3.5e38", "3.4028236e38",
                           "1e39",     "-1e39",     huge.c_str()}) {
    EXPECT_FALSE(ParseFloat(text).has_value()) << '"' << text << '"';
  }
}

// Both limits are tested together with the first value outside them. Twenty nines exceed even 64
// bits, so a parser that accumulates first and checks the range afterwards could wrap. Integral
// values written as "1.0" or "1e3" are still refused.
TEST(NumberTextParse, IntegersWithinThirtyTwoBits) {
  const struct {
    const char* text;
    std::optional<std::int32_t> expected;
  } cases[] = {
      {"0", 0},
      {"+5", 5},
      {"007", 7},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"2147483647", std::numeric_limits<std::int32_t>::max()},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1.0", std::nullopt},
      {"1e3", std::nullopt},
      {"0x1", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseInt(c.text), c.expected) << '"' << c.text << '"';
}

// The lowest 64-bit value is the delicate one, because its magnitude does not fit in the signed
// type. Its text takes 20 characters, which the 24-byte buffer holds.
TEST(NumberTextInt, WritesTheFullRange) {
  const struct {
    std::int64_t value;
    const char* expected;
  } cases[] = {
      {0, "0"},
      {-1, "-1"},
      {std::numeric_limits<std::int32_t>::min(), "-2147483648"},
      {std::numeric_limits<std::int32_t>::max(), "2147483647"},
      {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
  };
  for (const auto& c : cases) {
    char buffer[24];
    EXPECT_EQ(std::string(buffer, WriteInt(c.value, buffer)), c.expected);
  }
}

}  // namespace
}  // namespace outpost::numtext
