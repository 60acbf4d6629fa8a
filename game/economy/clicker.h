// The money: two balances, three income rates, taps, the one-second income and save ticks, the
// readouts, the periodic bonus and the ad-reward offers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "game/economy/amount_format.h"
#include "platform/component.h"

namespace outpost {

class Event;
class Language;

class Clicker final : public Component {
 public:
  static constexpr std::string_view kTypeName = "Clicker";
  std::string_view TypeName() const override { return kTypeName; }
  void Describe(Schema& schema) override;
  void Start() override;
  void Step() override;

  void CLICK();
  void REVENUE_SEC();
  void SAVE();
  void BONUS_BUTTON();
  void BONUS();
  void ADS_NUMBER_1();
  void ADS_NUMBER_2();
  void ADS_BONUS();

  float CASH = 0;
  float RP = 0;
  float CASH_CLICK = 0;
  float CASH_SEC = 0;
  float RP_SEC = 0;
  std::string CASH_STRING, RP_STRING, CASH_CLICK_STRING, CASH_SEC_STRING, RP_SEC_STRING;
  TextLabel* CASH_TEXT = nullptr;
  TextLabel* RP_TEXT = nullptr;
  TextLabel* CASH_CLICK_TEXT = nullptr;
  TextLabel* CASH_SEC_TEXT = nullptr;
  TextLabel* RP_SEC_TEXT = nullptr;
  Event* EVENT = nullptr;
  UiObject* BONUS_BUTTON_0 = nullptr;
  UiObject* BONUS_BUTTON_1 = nullptr;
  /// BONUS_BUTTON readies the bonus this often, and BONUS_CASH is as many seconds of CASH_SEC.
  static constexpr float kBonusSeconds = 180;
  float BONUS_CASH = 0;
  std::string BONUS_CASH_STRING;
  TextLabel* BONUS_CASH_TEXT = nullptr;
  UiObject* ADS_PANEL = nullptr;
  UiObject* ADS_1 = nullptr;
  UiObject* ADS_2 = nullptr;
  /// The ad offer up: a video for offer 1 cuts the event timer, one for offer 2 pays
  /// ADS_BONUS_CASH and ADS_BONUS_RP. ADS_NUMBER_2 brings offer 2 every kAdOfferSeconds.
  static constexpr std::int32_t kTimerOffer = 1;
  static constexpr std::int32_t kBonusOffer = 2;
  static constexpr float kAdOfferSeconds = 240;
  std::int32_t ADS_NUMBER = 0;
  /// ADS_BONUS_CASH is this many bonuses; ADS_BONUS_RP is kAdOfferSeconds of RP_SEC.
  static constexpr float kAdCashBonuses = 3;
  float ADS_BONUS_CASH = 0;
  std::string ADS_BONUS_CASH_STRING;
  TextLabel* ADS_BONUS_CASH_TEXT = nullptr;
  float ADS_BONUS_RP = 0;
  std::string ADS_BONUS_RP_STRING;
  TextLabel* ADS_BONUS_RP_TEXT = nullptr;
  UiObject* BLACK_PANEL = nullptr;
  Language* LANGUAGE = nullptr;

 private:
  void Readouts();
  void Offers();

  /// The readouts, shown every frame and worked out again only when their amount changed.
  struct Shown {
    AmountReadout cash, rp, cash_click, cash_sec, rp_sec, bonus_cash, ads_bonus_cash, ads_bonus_rp;
  };
  Shown shown_;
};

}  // namespace outpost
