#pragma once

#include <string_view>

#include "platform/component.h"

namespace outpost {

class Boost final : public Component {
 public:
  static constexpr std::string_view kTypeName = "Boost";
  std::string_view TypeName() const override { return kTypeName; }
  void Describe(Schema& schema) override;
};

}  // namespace outpost
