#include "game/hints/fixed_amounts.h"

namespace outpost::hints {

namespace {

// Catches what the amount rule writes.
class Captured final : public TextLabel {
 public:
  std::string text;
  void SetText(std::string_view t) override { text.assign(t); }
  void SetColor(Rgba) override {}
  void SetDrawn(bool) override {}
};

}  // namespace

std::string FixedAmount(float amount, const AmountStyle& style, char decimal_separator) {
  Captured captured;
  std::string number;
  AmountFormat(amount, captured, number, style, decimal_separator);  // a copy: the caller's stays
  return std::move(captured.text);
}

std::string FillAmounts(std::string_view text, char decimal_separator) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find('{', at);
    if (open == std::string_view::npos) break;
    out.append(text.substr(at, open - at));
    at = open;
    const std::string_view rest = text.substr(open);
    const bool cash = rest.starts_with("{$:");
    const bool rp = rest.starts_with("{RP:");
    const std::size_t digits_at = cash ? 3 : 4;
    std::size_t end = digits_at;
    double value = 0;
    while ((cash || rp) && end < rest.size() && end - digits_at < 12 && rest[end] >= '0' &&
           rest[end] <= '9') {
      value = value * 10 + (rest[end] - '0');
      ++end;
    }
    if ((cash || rp) && end > digits_at && end < rest.size() && rest[end] == '}') {
      out.append(FixedAmount(static_cast<float>(value), cash ? kCashAmount : kRpAmount,
                             decimal_separator));
      at = open + end + 1;
    } else {
      out.push_back('{');
      at = open + 1;
    }
  }
  out.append(text.substr(std::min(at, text.size())));
  return out;
}

}  // namespace outpost::hints
