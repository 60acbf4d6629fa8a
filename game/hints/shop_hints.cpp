/*
 * Weighs the shop's catalogue against the player's balances and each item's state, and turns the
 * result into texts, colours and objects shown or hidden. A step first rewrites the texts if the
 * language or decimal mark changed. StateChanged then copies the balances and item states into
 * this component, and ShowLooks works from the copied balances only when something differed.
 * Describe binds just the objects an item's kind has, so the code after it tests a row's pointers
 * for null to learn which parts to skip.
 */
#include "game/hints/shop_hints.h"

#include <cstring>

#include "game/economy/amount_format.h"
#include "game/economy/clicker.h"
#include "game/hints/fixed_amounts.h"
#include "game/shell/language.h"
#include "game/shop/shop.h"

namespace outpost {

namespace {

using shop::ItemKind;
using shop::kCatalogue;

// These values index kSuffixes, so both must keep the same order, and kRowFieldCount must stay
// last because it sizes the arrays. A suffix left out at the end would still compile, as an empty
// string, and the field would be looked up under the bare item name.
enum RowField {
  kHint,
  kDim,
  kGainText,
  kUnlockText,
  kPriceCashText,
  kPriceRpText,
  kDone,
  kDoneText,
  kMax,
  kRowFieldCount
};

constexpr std::string_view kSuffixes[kRowFieldCount] = {
    "_HINT",          "_DIM",  "_GAIN_TEXT", "_UNLOCK_TEXT", "_PRICE_CASH_TEXT",
    "_PRICE_RP_TEXT", "_DONE", "_DONE_TEXT", "_MAX"};

// Built once and kept: the schema refers to the names by view.
std::string_view RowFieldName(std::size_t item, RowField field) {
  using Table = std::array<std::array<std::string, kRowFieldCount>, kCatalogue.size()>;
  // The views handed out point into this static array, and a short string may keep its characters
  // inside the array itself. Returning a copy of the table or of a string would leave those views
  // dangling.
  static const Table names = [] {
    Table table;
    for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
      for (int f = 0; f < kRowFieldCount; ++f) {
        table[i][f] = std::string(kCatalogue[i].name) + std::string(kSuffixes[f]);
      }
    }
    return table;
  }();
  return names[item][field];
}

constexpr Rgba kPriceBright{255, 210, 80, 255};
constexpr Rgba kUnlockBright{120, 220, 255, 255};
// Also used for an unlock price that the RP balance does not reach.
constexpr Rgba kPriceDim{160, 166, 190, 255};

// The styles of the live rate readouts, with a plus: what one level adds to them.
constexpr AmountStyle kGainPerClick[] = {
    {10000, "+", {" $/Click", "K $/Click", "M $/Click", "B $/Click"}},
    {10000, "+", {" $/Клик", "K $/Клик", "M $/Клик", "B $/Клик"}},
};
constexpr AmountStyle kGainCashPerSec[] = {
    {10000, "+", {" $/Sec", "K $/Sec", "M $/Sec", "B $/Sec"}},
    {10000, "+", {" $/Сек", "K $/Сек", "M $/Сек", "B $/Сек"}},
};
constexpr AmountStyle kGainRpPerSec[] = {
    {10000, "+", {" RP/Sec", "K RP/Sec", "M RP/Sec", "B RP/Sec"}},
    {10000, "+", {" RP/Сек", "K RP/Сек", "M RP/Сек", "B RP/Сек"}},
};
constexpr std::string_view kDoneWord[] = {"Bought", "Куплено"};
constexpr std::string_view kGainJoin = " · ";
// How many letters of the gains fit on one line of a row at their size.
constexpr std::size_t kGainLineLetters = 26;

// Counts code points by skipping UTF-8 continuation bytes, those whose top two bits are 10. "Клик"
// is 8 bytes but 4 letters, so Russian and English gains are held to the same line limit.
std::size_t Letters(std::string_view utf8) {
  std::size_t n = 0;
  for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

// Compares the bits, not the values: a NaN equals itself here and so does not cause a redraw at
// every step. 0 and -0 count as different, which costs one redundant pass at most.
bool Same(float a, float b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Whether the item's next step can be paid now, or whether there is none left.
enum class Reach { kAffordable, kOutOfReach, kFinished };

// LOCKED is read by kind. For a locked upgrade 0 means the unlock is still to be paid and 1 that
// levels can be bought. A two-step research goes from 0 (unlock) to 1 (research price) to 2
// (bought), while a plain research is finished at anything but 0. Unlock and research prices are
// fixed in the catalogue; a level's price is the item's current COST, in cash alone.
Reach ReachOf(const shop::CatalogueItem& item, const ShopItem& state, float cash, float rp) {
  const bool unlock_paid = rp >= item.unlock_rp;
  const bool research_paid = cash >= item.cash_price && rp >= item.rp_price;
  const bool level_paid = state.LVL <= ShopItem::kMaxLevel - 1 && cash >= state.COST;
  switch (item.kind) {
    case ItemKind::kOpenUpgrade:
      if (state.LVL >= ShopItem::kMaxLevel) return Reach::kFinished;
      return level_paid ? Reach::kAffordable : Reach::kOutOfReach;
    case ItemKind::kLockedUpgrade:
      if (state.LOCKED == 0) return unlock_paid ? Reach::kAffordable : Reach::kOutOfReach;
      if (state.LOCKED != 1 || state.LVL >= ShopItem::kMaxLevel) return Reach::kFinished;
      return level_paid ? Reach::kAffordable : Reach::kOutOfReach;
    case ItemKind::kResearch:
      if (state.LOCKED != 0) return Reach::kFinished;
      return research_paid ? Reach::kAffordable : Reach::kOutOfReach;
    case ItemKind::kTwoStepResearch:
      if (state.LOCKED == 0) return unlock_paid ? Reach::kAffordable : Reach::kOutOfReach;
      if (state.LOCKED != 1) return Reach::kFinished;
      return research_paid ? Reach::kAffordable : Reach::kOutOfReach;
  }
  // The four kinds all return above; any other value counts as out of reach, so it lights neither
  // a row nor the badge.
  return Reach::kOutOfReach;
}

}  // namespace

void ShopHints::Describe(Schema& s) {
  s.Ref(OUTPOST_FIELD(CLICKER));
  s.Ref(OUTPOST_FIELD(SHOP));
  s.Ref(OUTPOST_FIELD(LANGUAGE));
  s.Object(OUTPOST_FIELD(SHOP_BADGE));
  for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
    const ItemKind kind = kCatalogue[i].kind;
    ShopHintRow& row = ROWS[i];
    s.Object(RowFieldName(i, kHint), row.HINT);
    s.Object(RowFieldName(i, kDim), row.DIM);
    s.Label(RowFieldName(i, kGainText), row.GAIN_TEXT);
    if (shop::IsUpgrade(kind)) s.Object(RowFieldName(i, kMax), row.MAX);
    if (kind == ItemKind::kLockedUpgrade || kind == ItemKind::kTwoStepResearch) {
      s.Label(RowFieldName(i, kUnlockText), row.UNLOCK_TEXT);
    }
    // These four are bound together, which is why WriteTexts and ShowLooks test PRICE_CASH_TEXT
    // alone before they use PRICE_RP_TEXT or DONE_TEXT.
    if (!shop::IsUpgrade(kind)) {
      s.Label(RowFieldName(i, kPriceCashText), row.PRICE_CASH_TEXT);
      s.Label(RowFieldName(i, kPriceRpText), row.PRICE_RP_TEXT);
      s.Object(RowFieldName(i, kDone), row.DONE);
      s.Label(RowFieldName(i, kDoneText), row.DONE_TEXT);
    }
  }
}

void ShopHints::Step() {
  const std::int32_t language = LANGUAGE->LANGUAGE;
  const char separator = Device().DecimalSeparator();
  if (language != language_ || separator != separator_) {
    WriteTexts(language == Language::kRussian, separator);
    language_ = language;
    separator_ = separator;
  }
  // The order matters: StateChanged stores the balances in cash_ and rp_, and ShowLooks reads them
  // from there.
  if (StateChanged()) ShowLooks();
}

void ShopHints::WriteTexts(bool russian, char separator) {
  // Index 0 is English and 1 Russian in the styles and words above; any language other than
  // Russian gets the English ones.
  const int l = russian ? 1 : 0;
  for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
    const shop::CatalogueItem& item = kCatalogue[i];
    ShopHintRow& row = ROWS[i];
    std::string parts[3];
    int count = 0;
    // A zero gain leaves no part, so the text never shows "+0". The array has room for the three
    // calls below; a fourth kind of gain needs a larger one.
    const auto add = [&](float gain, const AmountStyle& style) {
      if (gain != 0) parts[count++] = hints::FixedAmount(gain, style, separator);
    };
    add(item.gains.cash_click, kGainPerClick[l]);
    add(item.gains.cash_sec, kGainCashPerSec[l]);
    add(item.gains.rp_sec, kGainRpPerSec[l]);
    // One line while it is short; a long pair goes on two lines, broken between the gains.
    std::size_t letters = 0;
    for (int p = 0; p < count; ++p) letters += Letters(parts[p]);
    // The joiner is 3 letters long, so parts of 12 and 11 letters make exactly 26 and stay on one
    // line, while 12 and 12 make 27 and are split.
    const bool one_line =
        letters + Letters(kGainJoin) * static_cast<std::size_t>(count - 1) <= kGainLineLetters;
    scratch_.clear();
    for (int p = 0; p < count; ++p) {
      if (p > 0) scratch_.append(one_line ? kGainJoin : std::string_view("\n"));
      scratch_.append(parts[p]);
    }
    row.GAIN_TEXT->SetText(scratch_);
    if (row.UNLOCK_TEXT != nullptr)
      row.UNLOCK_TEXT->SetText(hints::FixedAmount(item.unlock_rp, hints::kRpAmount, separator));
    if (row.PRICE_CASH_TEXT != nullptr) {
      row.PRICE_CASH_TEXT->SetText(
          hints::FixedAmount(item.cash_price, hints::kCashAmount, separator));
      row.PRICE_RP_TEXT->SetText(hints::FixedAmount(item.rp_price, hints::kRpAmount, separator));
      row.DONE_TEXT->SetText(kDoneWord[l]);
    }
  }
}

// Compares and stores in one pass, so a change is reported once: a true result has to be followed
// by ShowLooks or the change is lost. The loop does not stop at the first difference, because the
// remaining items must be stored too.
bool ShopHints::StateChanged() {
  bool changed = !looks_valid_ || !Same(CLICKER->CASH, cash_) || !Same(CLICKER->RP, rp_);
  for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
    const ShopItem& state = SHOP->ITEMS[i];
    Seen& seen = seen_[i];
    if (state.LVL != seen.level || !Same(state.COST, seen.cost) || state.LOCKED != seen.locked) {
      seen.level = state.LVL;
      seen.cost = state.COST;
      seen.locked = state.LOCKED;
      changed = true;
    }
  }
  cash_ = CLICKER->CASH;
  rp_ = CLICKER->RP;
  return changed;
}

void ShopHints::ShowLooks() {
  bool any = false;
  for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
    const shop::CatalogueItem& item = kCatalogue[i];
    const ShopItem& state = SHOP->ITEMS[i];
    ShopHintRow& row = ROWS[i];
    Seen& seen = seen_[i];
    const Reach reach = ReachOf(item, state, cash_, rp_);
    any = any || reach == Reach::kAffordable;
    const Look look = reach == Reach::kAffordable   ? Look::kAffordable
                      : reach == Reach::kOutOfReach ? Look::kOutOfReach
                                                    : Look::kFinished;
    // Objects are touched only when the look differs from the last one shown, since a balance can
    // change often without moving a row across its price.
    if (look != seen.look || !looks_valid_) {
      row.HINT->SetActive(look == Look::kAffordable);
      row.DIM->SetActive(look == Look::kOutOfReach);
      if (row.DONE != nullptr) row.DONE->SetActive(look == Look::kFinished);
      if (row.PRICE_CASH_TEXT != nullptr) {
        // A bought research has nothing left to pay: its done look takes the price's place.
        const Rgba price = look == Look::kAffordable ? kPriceBright : kPriceDim;
        row.PRICE_CASH_TEXT->SetColor(price);
        row.PRICE_RP_TEXT->SetColor(price);
        row.PRICE_CASH_TEXT->SetDrawn(look != Look::kFinished);
        row.PRICE_RP_TEXT->SetDrawn(look != Look::kFinished);
      }
      seen.look = look;
    }
    if (row.MAX != nullptr) {
      // Where the Shop colours the level its red.
      const bool at_top = state.LVL == ShopItem::kMaxLevel;
      if (at_top != seen.at_top || !looks_valid_) {
        row.MAX->SetActive(at_top);
        seen.at_top = at_top;
      }
    }
    if (row.UNLOCK_TEXT != nullptr) {
      // Follows the RP balance alone, whether or not the unlock is already paid: with a price of
      // 40 the text is bright at 40 RP and dim at 39.
      const bool reachable = rp_ >= item.unlock_rp;
      if (reachable != seen.unlock_reachable || !looks_valid_) {
        row.UNLOCK_TEXT->SetColor(reachable ? kUnlockBright : kPriceDim);
        seen.unlock_reachable = reachable;
      }
    }
  }
  if (any != badge_ || !looks_valid_) {
    SHOP_BADGE->SetActive(any);
    badge_ = any;
  }
  // Must come last, as the tests above use it to force the first pass. The cached defaults may
  // already match: with nothing affordable, any equals badge_, and the badge would otherwise keep
  // whatever state the scene gave it.
  looks_valid_ = true;
}

}  // namespace outpost
