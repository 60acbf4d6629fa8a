// The two boosts: the financial manager doubles both balances, the fast timer puts the event
// timer into its fast mode for good.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/component.h"

namespace outpost {

class Clicker;
class Event;

class Boost final : public Component {
 public:
  static constexpr std::string_view kTypeName = "Boost";
  std::string_view TypeName() const override { return kTypeName; }
  void Describe(Schema& schema) override;
  void Start() override;
  void Step() override;

  void FINANCIAL_MANAGER();
  void FAST_TIMER();

  Clicker* CLICKER = nullptr;
  Event* EVENT = nullptr;
  TextLabel* FINANCIAL_MANAGER_LVL_TEXT = nullptr;
  std::string FINANCIAL_MANAGER_LVL_STRING;
  std::int32_t FINANCIAL_MANAGER_LVL = 0;
  UiObject* FAST_TIMER_PANEL = nullptr;
  UiObject* FAST_TIMER_INDICATOR = nullptr;
};

}  // namespace outpost
