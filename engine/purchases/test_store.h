// The app store behind PurchaseService: a simulated store in test mode, which charges nothing.
// It shows its own sheet for a product (the game is paused behind it), answers as the player or
// its settings say, and keeps its own record of transactions in a store of its own, apart from
// the game's save: an approved purchase is written there before the game hears of it, and stays
// until the game acknowledges it, so a game killed in between gets it again, once, at the next
// start. A one-time product stays in the record as owned and is not sold twice. Every call is
// recorded with its game time, so a run can be read back.
#pragma once

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/call_record.h"
#include "engine/purchases/purchase_settings.h"
#include "engine/store/staged_store.h"
#include "platform/purchase_service.h"

namespace outpost::engine {

/// "buy fast_timer sheet", "approve test-1 fast_timer", "acknowledge test-1", with its game time.
using PurchaseCall = RecordedCall;

/// What the store's sheet shows, for the front-ends to draw and answer.
struct PurchaseSheet {
  enum class State { kNone, kOffer, kOwned, kCancelled, kFailed };
  State state = State::kNone;
  const Product* product = nullptr;
  /// Seconds until the store answers by itself; infinity while it waits for the player.
  double remaining = std::numeric_limits<double>::infinity();
  bool up() const { return state != State::kNone; }
};

/// The record beside a save file: save.db keeps its purchases in save.purchases.db.
std::filesystem::path PurchaseRecordPath(const std::filesystem::path& save);

class TestStore final : public PurchaseService {
 public:
  static constexpr std::size_t kCallLimit = CallRecord::kLimit;
  /// Why a purchase fails: the test card is declined, or the record cannot be written.
  static constexpr std::string_view kDeclined = "declined";
  static constexpr std::string_view kUnrecorded = "record-unwritable";

  struct Hooks {
    std::function<double()> game_time;
    /// The sheet came up (true) or went away (false): the game is paused behind it.
    std::function<void(bool)> sheet_up;
  };

  /// Reads what the record holds. `config` and `record` outlive the store.
  TestStore(const PurchaseConfig& config, StoreSettings settings, StagedStore& record, Hooks hooks);

  // PurchaseService. Calls are recorded as "buy PRODUCT sheet" (or "owned", "busy" while a sheet
  // is up, "unknown"), "acknowledge TRANSACTION" (or "... unknown") and "unacknowledged" with
  // the transactions listed.
  void SetListener(PurchaseListener* listener) override { listener_ = listener; }
  void Buy(std::string_view product) override;
  void Acknowledge(std::string_view transaction) override;
  std::vector<Purchase> Unacknowledged() override;

  /// The sheet answered, by the player or a script: false when the sheet does not take that
  /// answer (approve, cancel and fail answer an offer; restore and close an owned product; close
  /// a cancelled or failed one). Recorded as "approve TRANSACTION PRODUCT", "cancel PRODUCT",
  /// "fail PRODUCT REASON", "restore PRODUCT" and "close".
  bool Answer(SheetAnswer answer);
  /// What the sheet's Buy button answers.
  SheetAnswer buy_answer() const { return settings_.buy; }
  /// Lets `seconds` of platform time pass: a sheet the store answers by itself does so.
  void Advance(double seconds);
  /// Delivers the notifications that came since the last frame, oldest first.
  void DeliverQueued();

  const PurchaseSheet& sheet() const { return sheet_; }
  /// Seconds until the store next does something by itself: 0 with notifications waiting for
  /// the next frame, the sheet's own answer while it is up; infinity otherwise.
  double NextChangeIn() const {
    if (!queued_.empty()) return 0;
    return sheet_.up() ? std::max(sheet_.remaining, 0.0) : std::numeric_limits<double>::infinity();
  }
  /// A one-time product with an approved purchase, delivered or not.
  bool Owns(std::string_view product) const;
  const CallRecord& calls() const { return calls_; }
  const PurchaseConfig& config() const { return config_; }

 private:
  struct Entry {
    std::string transaction;
    std::string product;
    bool acknowledged = false;
  };
  struct Notification {
    enum class Kind { kPurchased, kCancelled, kFailed, kRestored } kind;
    std::string transaction, product, reason;
  };

  void Record(std::string_view call);
  void Show(PurchaseSheet::State state, const Product* product);
  void Close();
  /// Writes the whole record in one save; false when it could not be written.
  bool Write();

  const PurchaseConfig& config_;
  StoreSettings settings_;
  StagedStore& record_;
  Hooks hooks_;
  PurchaseListener* listener_ = nullptr;
  std::vector<Entry> entries_;
  /// Entries of the record this store does not understand: kept as they are.
  StoreContent foreign_;
  std::int32_t next_ = 1;
  bool unwritten_ = false;
  PurchaseSheet sheet_;
  std::vector<Notification> queued_;
  CallRecord calls_;
};

}  // namespace outpost::engine
