/*
 * The tests check how a float amount becomes a short label text and a separate number text, and
 * when the amount itself is lowered. AmountFormat takes the amount by reference and is run over
 * tables of rows, once with a decimal point and once with a decimal comma. A fake label records
 * the text and counts the calls, so a repeated text can be told from no call. AmountReadout keeps
 * state between frames and is stepped side by side with AmountFormat, which serves as the
 * reference for its results.
 */
#include "game/economy/amount_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace outpost {
namespace {

class FakeLabel final : public TextLabel {
 public:
  void SetText(std::string_view t) override {
    text = std::string(t);
    ++set_text_calls;
  }
  void SetColor(Rgba c) override { color = c; }
  void SetDrawn(bool d) override { drawn = d; }

  std::string text;
  int set_text_calls = 0;
  // Left empty until the setter is called, so a test can tell an untouched color from any color
  // set. The drawn flag works the same way.
  std::optional<Rgba> color;
  std::optional<bool> drawn;
};

// The first number is the amount from which the short form starts: 9999.5 still reads 10000, while
// 10000 reads 10.0K. The prefix and the suffix of the band go into the label only, not into the
// number text.
constexpr AmountStyle kCash{10000.0f, "", {"", "K", "M", "B"}};
constexpr AmountStyle kAdsBonusCash{1000.0f, "+", {" $", "K $", "M $", "B $"}};
constexpr float kInf = std::numeric_limits<float>::infinity();

std::string WithComma(std::string text) {
  for (char& c : text) {
    if (c == '.') c = ',';
  }
  return text;
}

// One expected result. amount_after is what the caller's variable holds after the call; it differs
// from amount only where the ceiling lowers it.
struct Row {
  float amount;
  const char* label;        // with a decimal point
  const char* number_text;  // with a decimal point
  float amount_after;
};

// Runs every row with a decimal point and with a decimal comma; the comma texts are the point
// texts with the separator swapped, as nothing else in the rule depends on the locale.
void ExpectRows(const AmountStyle& style, const std::vector<Row>& rows) {
  for (const char separator : {'.', ','}) {
    for (const Row& row : rows) {
      // A fresh copy for each run, as the call may lower it and the second separator must start
      // from the row's own amount.
      float amount = row.amount;
      FakeLabel label;
      // Old content that the call has to replace completely.
      std::string number_text = "stale";
      AmountFormat(amount, label, number_text, style, separator);
      const std::string want_label = separator == '.' ? row.label : WithComma(row.label);
      const std::string want_number =
          separator == '.' ? row.number_text : WithComma(row.number_text);
      SCOPED_TRACE(testing::Message() << "amount " << row.amount << ", separator " << separator);
      EXPECT_EQ(label.text, want_label);
      EXPECT_EQ(label.set_text_calls, 1);
      EXPECT_EQ(number_text, want_number);
      EXPECT_EQ(amount, row.amount_after);
      EXPECT_FALSE(label.color.has_value());
      EXPECT_FALSE(label.drawn.has_value());
    }
  }
}

// The band is chosen by the raw amount, before rounding: 999999.625 is below a million, so it
// reads 1000.0K and not 1.0M. The number text is rounded to three decimals, while the label shows
// one decimal cut off from it: 12399 gives 12.399 and 12.3K, 12999.6 gives 13.000 and 13.0K.
TEST(AmountFormatBands, EdgeCasesOfTheCashReadout) {
  ExpectRows(kCash, {
                        {0.0f, "0", "0", 0.0f},
                        {9999.4f, "9999", "9999", 9999.4f},
                        {9999.5f, "10000", "10000", 9999.5f},
                        {10000.0f, "10.0K", "10.000", 10000.0f},
                        {12345.0f, "12.3K", "12.345", 12345.0f},
                        {12399.0f, "12.3K", "12.399", 12399.0f},
                        {12999.5f, "12.9K", "12.999", 12999.5f},
                        {12999.6f, "13.0K", "13.000", 12999.6f},
                        {999999.625f, "1000.0K", "1000.000", 999999.625f},
                        {1000000.0f, "1.0M", "1.000", 1000000.0f},
                        {1234567.0f, "1.2M", "1.235", 1234567.0f},
                        {999999936.0f, "1000.0M", "1000.000", 999999936.0f},
                        {1000000000.0f, "1.0B", "1.000", 1000000000.0f},
                        {2500000000.0f, "2.5B", "2.500", 2500000000.0f},
                        {999999930368.0f, "1000.0B", "1000.000", 999999930368.0f},
                    });
}

// With this style the short form starts at 1000, again judged before rounding, so 999.5 reads
// +1000 $ without a K. 1062.5 gives 1.063 as number text but still 1.0 in the label.
TEST(AmountFormatBands, OfferReadoutWithPrefixAndLowerLimitOfAThousand) {
  ExpectRows(kAdsBonusCash, {
                                {999.4f, "+999 $", "999", 999.4f},
                                {999.5f, "+1000 $", "1000", 999.5f},
                                {1000.0f, "+1.0K $", "1.000", 1000.0f},
                                {1062.5f, "+1.0K $", "1.063", 1062.5f},
                                {9999.4f, "+9.9K $", "9.999", 9999.4f},
                                {12345.0f, "+12.3K $", "12.345", 12345.0f},
                                {2500000.0f, "+2.5M $", "2.500", 2500000.0f},
                                {5e12f, "+999.9B $", "999.999", kAmountCapped},
                            });
}

// Negative amounts stay in whole digits however large, as they are below every band limit. Halves
// round away from zero, -2.5 to -3, and -0.4 shows 0 without a minus sign. Plus infinity is above
// the ceiling and is lowered like any other such amount.
TEST(AmountFormatBands, NegativeAndInfiniteAmounts) {
  ExpectRows(kCash, {
                        {-0.0f, "0", "0", -0.0f},
                        {-0.4f, "0", "0", -0.4f},
                        {-2.5f, "-3", "-3", -2.5f},
                        {-123456.7f, "-123457", "-123457", -123456.7f},
                        {-kInf, "-Infinity", "-Infinity", -kInf},
                        {kInf, "999.9B", "999.999", kAmountCapped},
                    });
}

// In float the ceiling 1e12 is 999999995904, and that exact value is already lowered. The next
// float below it, 999999930368, is kept and reads 1000.0B in the cash table.
TEST(AmountFormatCeiling, AmountsAtOrAboveItAreLoweredAndStayLowered) {
  EXPECT_EQ(kAmountCeiling, 1e12f);
  EXPECT_EQ(kAmountCapped, 9.99999e11f);
  ExpectRows(kCash, {
                        {999999995904.0f, "999.9B", "999.999", 999999012864.0f},
                        {5000000000000.0f, "999.9B", "999.999", 999999012864.0f},
                        {std::numeric_limits<float>::max(), "999.9B", "999.999", 999999012864.0f},
                    });

  float amount = 5e12f;
  FakeLabel label;
  std::string number_text;
  AmountFormat(amount, label, number_text, kCash, '.');
  // The lowered amount is under the ceiling, so a second call finds nothing more to lower and
  // gives the same texts.
  AmountFormat(amount, label, number_text, kCash, '.');
  EXPECT_EQ(amount, kAmountCapped);
  EXPECT_EQ(label.text, "999.9B");
  EXPECT_EQ(number_text, "999.999");
}

TEST(AmountFormatCeiling, NaNChangesNothing) {
  float amount = std::numeric_limits<float>::quiet_NaN();
  FakeLabel label;
  // Written to the field directly, so the call count stays at 0 and any SetText would show.
  label.text = "before";
  std::string number_text = "kept";
  AmountFormat(amount, label, number_text, kCash, '.');
  EXPECT_TRUE(std::isnan(amount));
  EXPECT_EQ(label.text, "before");
  EXPECT_EQ(label.set_text_calls, 0);
  EXPECT_EQ(number_text, "kept");
}

TEST(AmountFormatCeiling, NumberTextIsReusedInPlace) {
  std::string number_text;
  number_text.reserve(64);
  // If the data pointer never changes, the text was written into the reserved buffer, without a
  // new allocation or a string swapped in. The amounts mix long and short texts, and -3.4e38 in
  // whole digits would take 40 characters, within the 64.
  const char* const storage = number_text.data();
  FakeLabel label;
  for (const float start : {0.0f, 12345.0f, -3.4e38f, 2.5e9f, 5e12f, -kInf, 999999.625f}) {
    float amount = start;
    AmountFormat(amount, label, number_text, kCash, ',');
    EXPECT_EQ(number_text.data(), storage) << start;
  }
}

// A readout remembered shows, frame after frame, exactly what the rule shows: the same label
// text and number text, the same amount afterwards, the label told its text every frame.
TEST(AmountReadout, ShowsWhatTheRuleShowsEveryFrame) {
  struct Step {
    const char* what;
    float amount;
    const AmountStyle* style;
    char separator;
    bool tamper;  // someone else writes over the label and the number text first
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The order matters, as the readout carries its memory from step to step. From 12345 to 12346
  // the label stays 12.3K but the number text changes, so an unchanged label is no reason to skip
  // the work.
  const Step steps[] = {
      {"a first amount", 12345, &kCash, '.', false},
      {"the same again", 12345, &kCash, '.', false},
      {"written over in between", 12345, &kCash, '.', true},
      {"a change below what the label shows", 12346, &kCash, '.', false},
      {"the decimal separator", 12346, &kCash, ',', false},
      {"the style", 12346, &kAdsBonusCash, ',', false},
      {"NaN keeps what was shown", nan, &kAdsBonusCash, ',', false},
      {"NaN, written over", nan, &kAdsBonusCash, ',', true},
      {"back to the amount before NaN", 12346, &kAdsBonusCash, ',', false},
      {"the ceiling is set back", 1e12f, &kCash, '.', false},
      {"and stays set back", 1e12f, &kCash, '.', false},
      {"infinity", kInf, &kCash, '.', false},
      {"minus infinity", -kInf, &kCash, '.', false},
      {"minus zero", -0.0f, &kCash, '.', false},
      {"zero", 0.0f, &kCash, '.', false},
      {"a small amount", 7, &kCash, '.', true},
  };
  FakeLabel rule_label, readout_label;
  std::string rule_number, readout_number;
  AmountReadout readout;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // Both sides are overwritten alike. A readout that trusted its memory without restoring the
    // texts would leave the x and y standing, which is right only for NaN.
    if (step.tamper) {
      rule_label.SetText("x");
      readout_label.SetText("x");
      rule_number = readout_number = "y";
    }
    // Counted after the tampering, so its own SetText calls do not enter the difference compared
    // below.
    const int rule_calls = rule_label.set_text_calls;
    const int readout_calls = readout_label.set_text_calls;
    // Both start from the step's amount again. In the repeated 1e12 step the readout must
    // therefore lower the amount once more, not just repeat the texts.
    float rule_amount = step.amount, readout_amount = step.amount;
    AmountFormat(rule_amount, rule_label, rule_number, *step.style, step.separator);
    readout.Show(readout_amount, readout_label, readout_number, *step.style, step.separator);
    EXPECT_EQ(readout_label.text, rule_label.text);
    EXPECT_EQ(readout_number, rule_number);
    // Compared by bytes, because NaN is not equal to itself and -0.0 would pass for 0.0.
    EXPECT_TRUE(std::memcmp(&readout_amount, &rule_amount, sizeof rule_amount) == 0);
    EXPECT_EQ(readout_label.set_text_calls - readout_calls, rule_label.set_text_calls - rule_calls);
  }
}

}  // namespace
}  // namespace outpost
