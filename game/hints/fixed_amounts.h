// Amounts that never change (the catalogue's unlock and research prices, an event's cost) in the
// words of the live readouts: the same amount rule, units and decimal mark.
#pragma once

#include <string>
#include <string_view>

#include "game/economy/amount_format.h"

namespace outpost::hints {

inline constexpr AmountStyle kCashAmount{10000, "", {" $", "K $", "M $", "B $"}};
inline constexpr AmountStyle kRpAmount{10000, "", {" RP", "K RP", "M RP", "B RP"}};

/// What the amount rule writes for `amount` in `style`.
std::string FixedAmount(float amount, const AmountStyle& style, char decimal_separator);

/// `text` with every "{$:N}" and "{RP:N}" (N a whole number of at most 12 digits) written as the
/// cash or RP amount N; anything else is left as it stands.
std::string FillAmounts(std::string_view text, char decimal_separator);

}  // namespace outpost::hints
