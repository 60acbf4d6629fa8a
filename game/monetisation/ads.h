#pragma once

#include <string_view>

#include "platform/component.h"

namespace outpost {

class ADS final : public Component {
 public:
  static constexpr std::string_view kTypeName = "ADS";
  std::string_view TypeName() const override { return kTypeName; }
  void Describe(Schema& schema) override;
};

}  // namespace outpost
