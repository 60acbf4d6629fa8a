// The event chain, written once: the six events' 20 offers in the order the chain shows them,
// and the 40 states it walks through, each with what a tap on OK and the frame step do in it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace outpost::events {

enum class OfferKind {
  kFirstLaunch,  // the very first offer: it brings the first trophy's lock, not the buttons
  kLaunch,
  kResult,
};

struct Offer {
  std::string_view name;  // also the scene object; its operations add _TRUE and _FALSE
  int event;
  OfferKind kind;
};

using K = OfferKind;
inline constexpr std::array<Offer, 20> kOffers = {{
    {"EVENT_0_1", 0, K::kFirstLaunch}, {"EVENT_0_2", 0, K::kResult}, {"EVENT_1_1", 1, K::kLaunch},
    {"EVENT_1_2", 1, K::kResult},      {"EVENT_1_3", 1, K::kLaunch}, {"EVENT_1_4", 1, K::kResult},
    {"EVENT_2_1", 2, K::kLaunch},      {"EVENT_2_2", 2, K::kResult}, {"EVENT_2_3", 2, K::kLaunch},
    {"EVENT_2_4", 2, K::kResult},      {"EVENT_3_1", 3, K::kLaunch}, {"EVENT_3_2", 3, K::kResult},
    {"EVENT_4_1", 4, K::kLaunch},      {"EVENT_4_2", 4, K::kResult}, {"EVENT_4_3", 4, K::kLaunch},
    {"EVENT_4_4", 4, K::kResult},      {"EVENT_5_1", 5, K::kLaunch}, {"EVENT_5_2", 5, K::kResult},
    {"EVENT_5_3", 5, K::kLaunch},      {"EVENT_5_4", 5, K::kResult},
}};

consteval int OfferIndex(std::string_view name) {
  for (std::size_t i = 0; i < kOffers.size(); ++i) {
    if (kOffers[i].name == name) return static_cast<int>(i);
  }
  throw "no such offer";
}

inline constexpr int kNoOffer = -1;

enum class OnTap { kNothing, kLaunch, kCollect };
enum class OnFrame { kNothing, kAdvance, kReShow };

struct Cost {
  float cash = 0;
  float rp = 0;
};

/// Added to the economy's fields in this order; zero parts are not paid.
struct Reward {
  float cash_sec = 0;
  float rp_sec = 0;
  float rp = 0;
};

struct ChainState {
  OnTap tap = OnTap::kNothing;
  int offer = kNoOffer;  // the offer of a launch or result state
  Cost cost{};
  Reward reward{};
  OnFrame frame = OnFrame::kNothing;
  float delay = 0;  // until the offer the frame step schedules: the next state's, or a re-show
  bool needs_mars_station = false;
};

inline constexpr float kFirstOfferDelay = 5;  // after the start-up of a new game
inline constexpr float kLaunchOfferDelay = 60;
inline constexpr float kResultOfferDelay = 5;

constexpr ChainState Launch(int offer, float cash, float rp) {
  return {OnTap::kLaunch, offer, {cash, rp}, {}, OnFrame::kReShow, kLaunchOfferDelay, false};
}
// Start-up shows the first offer of a new game; nothing shows it again.
constexpr ChainState FirstLaunch(int offer, float cash, float rp) {
  return {OnTap::kLaunch, offer, {cash, rp}, {}, OnFrame::kNothing, 0, false};
}
constexpr ChainState Run() {
  return {.frame = OnFrame::kAdvance, .delay = kResultOfferDelay};
}
constexpr ChainState Result(int offer, Reward reward) {
  return {OnTap::kCollect, offer, {}, reward, OnFrame::kReShow, kResultOfferDelay, false};
}
constexpr ChainState Waiting() {
  return {.frame = OnFrame::kAdvance, .delay = kLaunchOfferDelay};
}
// The landing on Mars needs a station there first.
constexpr ChainState WaitingForMarsStation() {
  return {.frame = OnFrame::kAdvance, .delay = kLaunchOfferDelay, .needs_mars_station = true};
}
constexpr ChainState End() {
  return {};
}

inline constexpr std::array<ChainState, 40> kChain = {{
    // 0: SCP-173
    FirstLaunch(OfferIndex("EVENT_0_1"), 5000, 200),
    Run(),
    Result(OfferIndex("EVENT_0_2"), {.cash_sec = 25}),
    Waiting(),
    // 4: the raid
    Launch(OfferIndex("EVENT_1_1"), 7500, 500),
    Run(),
    Result(OfferIndex("EVENT_1_2"), {.cash_sec = 50}),
    Waiting(),
    Launch(OfferIndex("EVENT_1_3"), 10000, 800),
    Run(),
    Result(OfferIndex("EVENT_1_4"), {}),
    Waiting(),
    // 12: the UFO crash
    Launch(OfferIndex("EVENT_2_1"), 120000, 3200),
    Run(),
    Result(OfferIndex("EVENT_2_2"), {.rp_sec = 25}),
    Waiting(),
    Launch(OfferIndex("EVENT_2_3"), 200000, 5000),
    Run(),
    Result(OfferIndex("EVENT_2_4"), {.rp = 1000}),
    Waiting(),
    // 20: SCP-096
    Launch(OfferIndex("EVENT_3_1"), 750000, 35000),
    Run(),
    Result(OfferIndex("EVENT_3_2"), {.cash_sec = 100, .rp_sec = 100}),
    WaitingForMarsStation(),
    // 24: the landing on Mars
    Launch(OfferIndex("EVENT_4_1"), 2700000, 150000),
    Run(),
    Result(OfferIndex("EVENT_4_2"), {.rp = 2000}),
    Waiting(),
    Launch(OfferIndex("EVENT_4_3"), 3500000, 215000),
    Run(),
    Result(OfferIndex("EVENT_4_4"), {.rp_sec = 200}),
    Waiting(),
    // 32: the dino planet
    Launch(OfferIndex("EVENT_5_1"), 5000000, 300000),
    Run(),
    Result(OfferIndex("EVENT_5_2"), {.rp = 3000}),
    Waiting(),
    Launch(OfferIndex("EVENT_5_3"), 6000000, 660000),
    Run(),
    Result(OfferIndex("EVENT_5_4"), {.cash_sec = 600, .rp_sec = 600}),
    End(),
}};

inline constexpr std::int32_t kLastState = static_cast<std::int32_t>(kChain.size()) - 1;

/// The one state that waits for the Mars station; the landing on Mars launches from the next.
consteval std::int32_t MarsStationWait() {
  std::int32_t found = -1;
  for (std::size_t s = 0; s < kChain.size(); ++s) {
    if (!kChain[s].needs_mars_station) continue;
    if (found != -1) throw "two states wait for the Mars station";
    found = static_cast<std::int32_t>(s);
  }
  if (found == -1) throw "no state waits for the Mars station";
  return found;
}
inline constexpr std::int32_t kMarsStationWait = MarsStationWait();

// The component leans on the shape of the chain: every state but the last is one of four phases
// by its number modulo 4, the offer of an even state s is offer s/2 and has the kind of its tap.
consteval bool ChainIsWellFormed() {
  for (std::size_t s = 0; s + 1 < kChain.size(); ++s) {
    const ChainState& state = kChain[s];
    switch (s % 4) {
      case 0:
        if (state.tap != OnTap::kLaunch) return false;
        break;
      case 2:
        if (state.tap != OnTap::kCollect) return false;
        break;
      default:
        if (state.tap != OnTap::kNothing || state.frame != OnFrame::kAdvance) return false;
    }
    if (s % 2 == 0) {
      if (state.offer != static_cast<int>(s / 2)) return false;
      const OfferKind kind = kOffers[s / 2].kind;
      if ((state.tap == OnTap::kLaunch) != (kind != OfferKind::kResult)) return false;
    }
  }
  return kChain[kLastState].tap == OnTap::kNothing && kChain[kLastState].frame == OnFrame::kNothing;
}
static_assert(ChainIsWellFormed());

}  // namespace outpost::events
