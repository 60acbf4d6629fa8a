// The interface language. For now it holds only the language number the readouts use.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/component.h"

namespace outpost {

class Language final : public Component {
 public:
  static constexpr std::string_view kTypeName = "Language";
  std::string_view TypeName() const override { return kTypeName; }
  void Describe(Schema& schema) override;

  /// 1 English, 2 Russian; any other value applies no language.
  std::int32_t LANGUAGE = 0;
};

}  // namespace outpost
