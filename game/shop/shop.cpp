/*
 * Sells the catalogue's items for the balances held in Clicker and shows how far each one has got.
 * Describe binds the fields and one operation per item, Start restores saved progress, and Tap
 * then leads to at most one purchase step, which takes the price, changes the item and writes the
 * touched keys before a single Save. Step buys nothing: it redraws from ITEMS every frame, so a
 * purchase needs no redraw of its own. ITEMS, shown_ and kCatalogue share one index.
 */
#include "game/shop/shop.h"

#include <cstring>

#include "game/economy/amount_format.h"
#include "game/economy/clicker.h"
#include "game/save/keys.h"
#include "game/shop/item_fields.h"
#include "platform/number_text.h"

namespace outpost {

namespace {

using shop::ItemKind;
using enum shop::ItemField;
using shop::FieldName;
using shop::kCatalogue;

constexpr Rgba kMaxLevelColor{230, 0, 0, 255};
constexpr AmountStyle kPrice{10000, "", {" $", "K $", "M $", "B $"}};
constexpr std::string_view kLevelPrefix = "LVL: ";

// Start-up and the frame step go through the catalogue once, in order, and rely on it listing
// the upgrades first, then the one-step researches, then the two-step ones.
constexpr bool KindsInOrder() {
  // Neighbours are compared by the declaration order of ItemKind, so moving an enumerator changes
  // what counts as sorted.
  for (std::size_t i = 1; i < kCatalogue.size(); ++i) {
    if (kCatalogue[i].kind < kCatalogue[i - 1].kind) return false;
  }
  return true;
}
static_assert(KindsInOrder());

// Narrower than HasLock: a one-step research keeps a LOCKED value but has no panel, so its
// LOCKED_PANEL is never bound.
bool HasCover(ItemKind kind) {
  return kind == ItemKind::kLockedUpgrade || kind == ItemKind::kTwoStepResearch;
}

}  // namespace

void Shop::Describe(Schema& s) {
  s.Ref(OUTPOST_FIELD(CLICKER));
  for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
    const ItemKind kind = kCatalogue[i].kind;
    ShopItem& item = ITEMS[i];
    if (shop::IsUpgrade(kind)) {
      s.Int(FieldName(i, kLvl), item.LVL);
      s.Float(FieldName(i, kCost), item.COST);
      s.Text(FieldName(i, kLvlString), item.LVL_STRING);
      s.Text(FieldName(i, kCostString), item.COST_STRING);
      s.Label(FieldName(i, kLvlText), item.LVL_TEXT);
      s.Label(FieldName(i, kCostText), item.COST_TEXT);
    }
    if (HasCover(kind)) s.Object(FieldName(i, kLockedPanel), item.LOCKED_PANEL);
    if (!shop::IsUpgrade(kind)) s.Object(FieldName(i, kIndicator), item.INDICATOR, {.image = true});
    if (shop::HasLock(kind)) s.Int(FieldName(i, kLocked), item.LOCKED);
  }
  for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
    s.Op<&Shop::Tap>(kCatalogue[i].name, static_cast<int>(i));
  }
}

void Shop::Start() {
  const SaveStore& store = Store();
  for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
    const ItemKind kind = kCatalogue[i].kind;
    ShopItem& item = ITEMS[i];
    if (shop::IsUpgrade(kind)) {
      // The rates are not raised again for restored levels, because Gain wrote them under their
      // own keys at purchase.
      save::Restore(store, FieldName(i, kLvl), item.LVL);
      save::Restore(store, FieldName(i, kCost), item.COST);
    }
    if (shop::HasLock(kind)) save::Restore(store, FieldName(i, kLocked), item.LOCKED);
  }
}

// LOCKED decides which step a tap takes. FIGHTER_PLANE with 6000 RP: the first tap leaves 1000 RP
// and sets LOCKED to 1, and only the next tap tries to buy a level. A two-step research at 2
// matches neither branch, so it cannot be bought twice.
void Shop::Tap(int index) {
  const auto i = static_cast<std::size_t>(index);
  const shop::CatalogueItem& entry = kCatalogue[i];
  const std::int32_t locked = ITEMS[i].LOCKED;
  switch (entry.kind) {
    case ItemKind::kOpenUpgrade:
      BuyLevel(i);
      return;
    case ItemKind::kLockedUpgrade:
      if (locked == 0 && CLICKER->RP >= entry.unlock_rp) {
        Unlock(i);
      } else if (locked == 1) {
        BuyLevel(i);
      }
      return;
    case ItemKind::kResearch:
      if (locked == 0) BuyResearch(i);
      return;
    case ItemKind::kTwoStepResearch:
      if (locked == 0 && CLICKER->RP >= entry.unlock_rp) {
        Unlock(i);
      } else if (locked == 1) {
        BuyResearch(i);
      }
      return;
  }
}

// Each step saves the balances and rates it changed together with the item's keys: a kill
// before the next save tick must not keep the item while losing what was paid for it.

void Shop::Unlock(std::size_t index) {
  ShopItem& item = ITEMS[index];
  CLICKER->RP = CLICKER->RP - kCatalogue[index].unlock_rp;
  item.LOCKED = 1;
  SaveStore& store = Store();
  save::Write(store, FieldName(index, kLocked), item.LOCKED);
  save::Write(store, "RP", CLICKER->RP);
  store.Save();
}

void Shop::BuyLevel(std::size_t index) {
  ShopItem& item = ITEMS[index];
  // The negated comparison also refuses when either amount is NaN. Level 9 is the last that can
  // still buy.
  if (!(CLICKER->CASH >= item.COST) || item.LVL > ShopItem::kMaxLevel - 1) return;
  CLICKER->CASH = CLICKER->CASH - item.COST;
  // Gain only writes the raised rates, so it has to run before the Save below.
  Gain(kCatalogue[index].gains);
  item.LVL = item.LVL + 1;
  // Doubled after payment: from a base of 100, the first level costs 100, the second 200 and the
  // tenth 51200.
  item.COST = item.COST + item.COST;
  SaveStore& store = Store();
  save::Write(store, FieldName(index, kLvl), item.LVL);
  save::Write(store, FieldName(index, kCost), item.COST);
  save::Write(store, "CASH", CLICKER->CASH);
  store.Save();
}

void Shop::BuyResearch(std::size_t index) {
  const shop::CatalogueItem& entry = kCatalogue[index];
  // Both prices must be covered before either is taken.
  if (!(CLICKER->CASH >= entry.cash_price && CLICKER->RP >= entry.rp_price)) return;
  ShopItem& item = ITEMS[index];
  CLICKER->CASH = CLICKER->CASH - entry.cash_price;
  CLICKER->RP = CLICKER->RP - entry.rp_price;
  Gain(entry.gains);
  // One increment serves both kinds, as Tap lets a one-step research in only at 0 and a two-step
  // one only at 1.
  item.LOCKED = item.LOCKED + 1;
  SaveStore& store = Store();
  save::Write(store, FieldName(index, kLocked), item.LOCKED);
  save::Write(store, "CASH", CLICKER->CASH);
  save::Write(store, "RP", CLICKER->RP);
  store.Save();
}

void Shop::Gain(const shop::Gains& gains) {
  SaveStore& store = Store();
  auto add = [&](std::string_view key, float& rate, float gain) {
    // A rate the item does not raise is not written: TOOL_KIT touches RP_SEC alone.
    if (gain == 0) return;
    rate = rate + gain;
    save::Write(store, key, rate);
  };
  add("CASH_CLICK", CLICKER->CASH_CLICK, gains.cash_click);
  add("CASH_SEC", CLICKER->CASH_SEC, gains.cash_sec);
  add("RP_SEC", CLICKER->RP_SEC, gains.rp_sec);
}

void Shop::Step() {
  // The debug reset; the engine lets the key through in developer mode only.
  if (Device().KeyWentDown(kResetKey)) Store().DeleteAll();
  const char separator = Device().DecimalSeparator();
  for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
    if (shop::IsUpgrade(kCatalogue[i].kind)) {
      ShowUpgrade(i, separator);
    } else {
      ShowResearch(i);
    }
  }
}

void Shop::ShowUpgrade(std::size_t index, char separator) {
  ShopItem& item = ITEMS[index];
  if (kCatalogue[index].kind == ItemKind::kLockedUpgrade && item.LOCKED == 1) {
    item.LOCKED_PANEL->SetActive(false);
  }
  Shown& shown = shown_[index];
  // The flag forces the text to be built on the first frame, even if LVL equals the initial -1.
  if (!shown.level_valid || shown.level != item.LVL) {
    char digits[numtext::kMaxShortest];
    const std::size_t n = numtext::WriteInt(item.LVL, digits);
    shown.level_text.assign(kLevelPrefix).append(digits, n);
    shown.level = item.LVL;
    shown.level_valid = true;
  }
  const std::string_view level_text = shown.level_text;
  const std::string_view level = level_text.substr(kLevelPrefix.size());
  // The field holds the digits alone: level 3 gives "3" here and "LVL: 3" on the label.
  if (item.LVL_STRING != level) item.LVL_STRING.assign(level);
  item.LVL_TEXT->SetText(level_text);
  // The tenth purchase still doubles COST, but there is no further level to pay for, so the price
  // is hidden.
  if (item.LVL == ShopItem::kMaxLevel) {
    item.LVL_TEXT->SetColor(kMaxLevelColor);
    item.COST_TEXT->SetDrawn(false);
  }
  shown.cost.Show(item.COST, *item.COST_TEXT, item.COST_STRING, kPrice, separator);
}

void Shop::ShowResearch(std::size_t index) {
  const ShopItem& item = ITEMS[index];
  if (kCatalogue[index].kind == ItemKind::kResearch) {
    if (item.LOCKED == 1) item.INDICATOR->Image()->SetColor(kDoneColor);
    return;
  }
  // State 2 lifts the panel too, since a restored item can start there without passing through 1
  // in this run.
  if (item.LOCKED == 1 || item.LOCKED == 2) item.LOCKED_PANEL->SetActive(false);
  if (item.LOCKED == 2) item.INDICATOR->Image()->SetColor(kDoneColor);
}

}  // namespace outpost
