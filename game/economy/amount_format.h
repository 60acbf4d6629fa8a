// The one rule that turns an amount into label text, and bounds the amounts it shows.
#pragma once

#include <string>
#include <string_view>

#include "platform/ui.h"

namespace outpost {

/// Units of the whole-number band and of the K, M and B bands ("" / " $/Click", "K $/Click"...).
struct UnitSet {
  std::string_view whole, k, m, b;
};

struct AmountStyle {
  float lower_limit;
  std::string_view prefix;
  UnitSet units;
};

/// 32-bit float nearest to 10^12, where amounts stop, and the value they are set back to.
inline constexpr float kAmountCeiling = 999999995904.0f;
inline constexpr float kAmountCapped = 999999012864.0f;

/// Sets `label` and `number_text` from `amount`; an amount at the ceiling is lowered to
/// kAmountCapped in place. Allocates nothing once `number_text` has grown to its longest text.
void AmountFormat(float& amount, TextLabel& label, std::string& number_text,
                  const AmountStyle& style, char decimal_separator);

/// AmountFormat for a readout shown every frame, remembered: it gives the label and the number
/// text the same as AmountFormat would, every time, but works them out again only when the
/// amount (bit for bit), the style or the decimal separator changed. An amount at the ceiling
/// and NaN go to AmountFormat itself every time, since it changes or keeps what they show.
class AmountReadout {
 public:
  void Show(float& amount, TextLabel& label, std::string& number_text, const AmountStyle& style,
            char decimal_separator);

 private:
  float amount_ = 0;
  const AmountStyle* style_ = nullptr;
  char separator_ = 0;
  bool valid_ = false;
  std::string number_;
  std::string text_;
};

}  // namespace outpost
