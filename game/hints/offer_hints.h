// Our own layer over the event offers: what each offer costs and gives, and for a launch how
// long its run will last, in the player's language and the game's one amount format, all read
// from the chain's table; and the name of the event whose run the progress bar shows. It changes
// only objects of its own and writes no field of another component and no saved key.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/events/chain.h"
#include "platform/component.h"

namespace outpost {

class Event;
class Language;

inline constexpr std::size_t kChainEvents = 6;

/// The event a chain state belongs to: the one of its own offer, or of the offer before it.
int EventOfState(std::int32_t state);

/// How long a run launched now would last, as the player reads it: whole minutes rounded up,
/// or seconds under a minute. Without a run the timer starts from where it stands; during one,
/// from what the end of the run will load in the timer's mode.
struct RunLength {
  std::int32_t amount = 0;
  bool minutes = true;
  friend bool operator==(RunLength, RunLength) = default;
};
RunLength NextRunLength(const Event& event);

class OfferHints final : public Component {
 public:
  static constexpr std::string_view kTypeName = "OfferHints";
  std::string_view TypeName() const override { return kTypeName; }
  void Describe(Schema& schema) override;
  void Start() override;
  void Step() override;

  Event* EVENT = nullptr;
  Language* LANGUAGE = nullptr;
  /// Inside each offer, under its story: EVENT_0_1_TERMS_TEXT ... in chain order.
  std::array<TextLabel*, events::kOffers.size()> TERMS{};
  /// On the progress bar's panel, one for each event and language: RUN_NAME_EN_0 ...
  std::array<UiObject*, kChainEvents> RUN_NAMES_EN{};
  std::array<UiObject*, kChainEvents> RUN_NAMES_RU{};

 private:
  void WriteTerms(bool russian, char separator, RunLength length);

  // What was last shown; nothing is redone while these hold.
  std::int32_t language_ = -1;
  char separator_ = 0;
  RunLength length_{-1, true};
  int run_event_ = -1;
  std::int32_t run_language_ = -1;
  std::string scratch_;
};

}  // namespace outpost
