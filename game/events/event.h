// The event chain's component. For now it holds only the timer fields the economy saves.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/component.h"

namespace outpost {

class Event final : public Component {
 public:
  static constexpr std::string_view kTypeName = "Event";
  std::string_view TypeName() const override { return kTypeName; }
  void Describe(Schema& schema) override;

  float TIMER_EVENT = 0;
  std::int32_t TIMER_MIN = 0;
  float TIMER_SEC = 0;
};

}  // namespace outpost
