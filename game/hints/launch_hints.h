// Our own layer over the launch offer's OK button: while the player cannot pay the launch offer
// that is up, a cover of its own over the button shows it unavailable and says what is missing
// ("5000 $ and 200 RP needed"). The cover is a picture inside the button, so a tap on it is still
// a tap on the button and does exactly what it did. It changes only objects of its own and
// writes no field of another component and no saved key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/component.h"

namespace outpost {

class Clicker;
class Event;
class Language;

/// What a launch still needs beyond the balances: zero where a balance is enough; the whole
/// price where a balance is not a number.
struct Shortfall {
  float cash = 0;
  float rp = 0;
  bool Any() const { return cash != 0 || rp != 0; }
};
/// Nothing for a state that launches nothing.
Shortfall LaunchShortfall(std::int32_t state, float cash, float rp);

class LaunchHints final : public Component {
 public:
  static constexpr std::string_view kTypeName = "LaunchHints";
  std::string_view TypeName() const override { return kTypeName; }
  void Describe(Schema& schema) override;
  void Start() override;
  void Step() override;

  Clicker* CLICKER = nullptr;
  Event* EVENT = nullptr;
  Language* LANGUAGE = nullptr;
  /// Inside OK_BUTTON_1, over its face.
  UiObject* LAUNCH_SHORT_COVER = nullptr;
  TextLabel* LAUNCH_SHORT_TEXT = nullptr;

 private:
  // What was last shown; nothing is redone while these hold.
  bool valid_ = false;
  bool shown_ = false;
  Shortfall shortfall_;
  std::int32_t language_ = -1;
  char separator_ = 0;
  std::string scratch_;
};

}  // namespace outpost
