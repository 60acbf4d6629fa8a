#include "game/economy/amount_format.h"

#include <cstring>

#include "platform/number_text.h"

namespace outpost {
namespace {

// Labels are rebuilt every frame, so the text is put together on the stack. Units are a few
// characters; the heap is only a fallback for an absurdly long one.
void SetLabel(TextLabel& label, std::string_view prefix, std::string_view number,
              std::string_view unit) {
  char buffer[256];
  const std::size_t length = prefix.size() + number.size() + unit.size();
  if (length > sizeof buffer) {
    std::string text;
    text.reserve(length);
    text.append(prefix).append(number).append(unit);
    label.SetText(text);
    return;
  }
  char* o = buffer;
  std::memcpy(o, prefix.data(), prefix.size());
  o += prefix.size();
  std::memcpy(o, number.data(), number.size());
  o += number.size();
  std::memcpy(o, unit.data(), unit.size());
  label.SetText(std::string_view(buffer, length));
}

// K, M and B bands: three decimals in the number text, the label keeps only the first.
void ShowScaled(float amount, double factor, std::string_view unit, TextLabel& label,
                std::string& number_text, std::string_view prefix, char separator) {
  char digits[numtext::kMaxRounded];
  const std::size_t n =
      numtext::WriteRounded(static_cast<double>(amount) * factor, 3, separator, digits);
  number_text.assign(digits, n);
  SetLabel(label, prefix, std::string_view(digits, n - 2), unit);
}

}  // namespace

void AmountFormat(float& amount, TextLabel& label, std::string& number_text,
                  const AmountStyle& style, char decimal_separator) {
  constexpr float kMillion = 1000000.0f;
  constexpr float kBillion = 1000000000.0f;
  const float v = amount;
  // Checked from the top so that a lower limit above a band's start could not shadow the later
  // step of the rule. NaN is in no band and leaves label, text and amount as they were.
  if (v >= kAmountCeiling) {
    amount = kAmountCapped;
    ShowScaled(amount, 0.000000001, style.units.b, label, number_text, style.prefix,
               decimal_separator);
  } else if (v >= kBillion && v < kAmountCeiling) {
    ShowScaled(v, 0.000000001, style.units.b, label, number_text, style.prefix, decimal_separator);
  } else if (v >= kMillion && v < kBillion) {
    ShowScaled(v, 0.000001, style.units.m, label, number_text, style.prefix, decimal_separator);
  } else if (v >= style.lower_limit && v < kMillion) {
    ShowScaled(v, 0.001, style.units.k, label, number_text, style.prefix, decimal_separator);
  } else if (v < style.lower_limit) {
    char digits[numtext::kMaxRounded];
    const std::size_t n =
        numtext::WriteRounded(static_cast<double>(v), 0, decimal_separator, digits);
    number_text.assign(digits, n);
    SetLabel(label, style.prefix, std::string_view(digits, n), style.units.whole);
  }
}

namespace {

// Keeps the text a readout is given, to give it to the real label.
class CapturedText final : public TextLabel {
 public:
  explicit CapturedText(std::string& text) : text_(text) {}
  void SetText(std::string_view text) override { text_.assign(text); }
  void SetColor(Rgba) override {}
  void SetDrawn(bool) override {}

 private:
  std::string& text_;
};

}  // namespace

void AmountReadout::Show(float& amount, TextLabel& label, std::string& number_text,
                         const AmountStyle& style, char decimal_separator) {
  if (!(amount < kAmountCeiling)) {
    valid_ = false;
    AmountFormat(amount, label, number_text, style, decimal_separator);
    return;
  }
  if (!valid_ || std::memcmp(&amount_, &amount, sizeof amount) != 0 || style_ != &style ||
      separator_ != decimal_separator) {
    CapturedText captured(text_);
    float copy = amount;  // below the ceiling: left as it is
    AmountFormat(copy, captured, number_, style, decimal_separator);
    amount_ = amount;
    style_ = &style;
    separator_ = decimal_separator;
    valid_ = true;
  }
  if (number_text != number_) number_text.assign(number_);
  label.SetText(text_);
}

}  // namespace outpost
