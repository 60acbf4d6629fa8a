#include "engine/purchases/test_store.h"

#include <algorithm>

#include "platform/number_text.h"

namespace outpost::engine {

namespace {

// The record: the next transaction's number, and one key for each purchase the store still
// keeps, "test-N/PRODUCT", holding kApproved until the game acknowledges it. A consumable is
// forgotten once acknowledged; a one-time product stays as kAcknowledged, since it is owned.
constexpr std::string_view kNextKey = "next-transaction";
constexpr std::string_view kTransactionPrefix = "test-";
constexpr std::int32_t kApproved = 1;
constexpr std::int32_t kAcknowledged = 2;

std::string TransactionId(std::int32_t number) {
  char digits[16];
  std::string id(kTransactionPrefix);
  id.append(digits, numtext::WriteInt(number, digits));
  return id;
}

/// The transaction's number from "test-N", or nothing.
std::optional<std::int32_t> TransactionNumber(std::string_view id) {
  if (!id.starts_with(kTransactionPrefix)) return std::nullopt;
  auto n = numtext::ParseInt(id.substr(kTransactionPrefix.size()));
  if (!n || *n < 1) return std::nullopt;
  return n;
}

}  // namespace

std::filesystem::path PurchaseRecordPath(const std::filesystem::path& save) {
  std::filesystem::path record = save;
  const std::filesystem::path extension = save.extension();
  record.replace_extension();
  record += ".purchases";
  record += extension.empty() ? std::filesystem::path(".db") : extension;
  return record;
}

TestStore::TestStore(const PurchaseConfig& config, StoreSettings settings, StagedStore& record,
                     Hooks hooks)
    : config_(config), settings_(settings), record_(record), hooks_(std::move(hooks)) {
  std::vector<std::pair<std::int32_t, Entry>> found;
  for (const auto& [key, value] : record_.committed()) {
    if (key == kNextKey && value.type == StoredValue::Type::kInt && value.i >= 1) {
      next_ = std::max(next_, value.i);
      continue;
    }
    const std::size_t slash = key.find('/');
    const auto number =
        slash == std::string::npos ? std::nullopt : TransactionNumber(key.substr(0, slash));
    if (!number || value.type != StoredValue::Type::kInt ||
        (value.i != kApproved && value.i != kAcknowledged) || slash + 1 == key.size()) {
      foreign_.insert_or_assign(key, value);
      continue;
    }
    found.push_back(
        {*number, {key.substr(0, slash), key.substr(slash + 1), value.i == kAcknowledged}});
    // Never hand out a number the record already holds, whatever its counter says.
    if (*number >= next_) next_ = *number + 1;
  }
  std::sort(found.begin(), found.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [number, entry] : found) entries_.push_back(std::move(entry));
}

void TestStore::Record(std::string_view call) {
  calls_.Add(hooks_.game_time()).assign(call);
}

bool TestStore::Write() {
  // The record is a handful of keys, so each write replaces it whole: what is written is
  // exactly what the store believes, whatever an earlier failed write left staged.
  record_.DeleteAll();
  for (const auto& [key, value] : foreign_) {
    if (value.type == StoredValue::Type::kInt) {
      record_.SetInt(key, value.i);
    } else {
      record_.SetFloat(key, value.f);
    }
  }
  record_.SetInt(kNextKey, next_);
  std::string key;
  for (const Entry& e : entries_) {
    key.assign(e.transaction);
    key += '/';
    key += e.product;
    record_.SetInt(key, e.acknowledged ? kAcknowledged : kApproved);
  }
  record_.Save();
  unwritten_ = record_.failing();
  return !unwritten_;
}

bool TestStore::Owns(std::string_view product) const {
  const Product* p = config_.Find(product);
  if (p == nullptr || p->kind != ProductKind::kOneTime) return false;
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const Entry& e) { return e.product == product; });
}

void TestStore::Show(PurchaseSheet::State state, const Product* product) {
  const bool was_up = sheet_.up();
  sheet_.state = state;
  sheet_.product = product;
  sheet_.remaining =
      settings_.answer ? settings_.answer_seconds : std::numeric_limits<double>::infinity();
  if (!was_up) hooks_.sheet_up(true);
}

void TestStore::Close() {
  sheet_ = {};
  hooks_.sheet_up(false);
}

void TestStore::Buy(std::string_view product) {
  std::string call = "buy ";
  call += product;
  const Product* p = config_.Find(product);
  if (p == nullptr) {
    Record(call + " unknown");
    queued_.push_back({Notification::Kind::kFailed, {}, std::string(product), "unknown"});
    return;
  }
  if (sheet_.up()) return Record(call + " busy");
  // A record that failed to take an acknowledgement gets another go before anything new.
  if (unwritten_) Write();
  const bool owned = Owns(product);
  Record(call + (owned ? " owned" : " sheet"));
  Show(owned ? PurchaseSheet::State::kOwned : PurchaseSheet::State::kOffer, p);
}

bool TestStore::Answer(SheetAnswer answer) {
  using State = PurchaseSheet::State;
  const State state = sheet_.state;
  const bool fits =
      state == State::kOffer ? answer == SheetAnswer::kApprove || answer == SheetAnswer::kCancel ||
                                   answer == SheetAnswer::kFail
      : state == State::kOwned ? answer == SheetAnswer::kRestore || answer == SheetAnswer::kClose
      : state != State::kNone  ? answer == SheetAnswer::kClose
                               : false;
  if (!fits) return false;
  const Product& product = *sheet_.product;
  switch (answer) {
    case SheetAnswer::kApprove: {
      // Written down before the game hears of it: from here on the purchase is the player's.
      const std::string transaction = TransactionId(next_);
      entries_.push_back({transaction, product.id, false});
      ++next_;
      if (!Write()) {
        entries_.pop_back();
        --next_;
        Record("fail " + product.id + " " + std::string(kUnrecorded));
        queued_.push_back({Notification::Kind::kFailed, {}, product.id, std::string(kUnrecorded)});
        Show(State::kFailed, &product);
        return true;
      }
      Record("approve " + transaction + " " + product.id);
      queued_.push_back({Notification::Kind::kPurchased, transaction, product.id, {}});
      Close();
      return true;
    }
    case SheetAnswer::kCancel:
      Record("cancel " + product.id);
      queued_.push_back({Notification::Kind::kCancelled, {}, product.id, {}});
      Show(State::kCancelled, &product);
      return true;
    case SheetAnswer::kFail:
      Record("fail " + product.id + " " + std::string(kDeclined));
      queued_.push_back({Notification::Kind::kFailed, {}, product.id, std::string(kDeclined)});
      Show(State::kFailed, &product);
      return true;
    case SheetAnswer::kRestore:
      Record("restore " + product.id);
      queued_.push_back({Notification::Kind::kRestored, {}, product.id, {}});
      Close();
      return true;
    case SheetAnswer::kClose:
      Record("close");
      Close();
      return true;
  }
  return false;
}

void TestStore::Acknowledge(std::string_view transaction) {
  std::string call = "acknowledge ";
  call += transaction;
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const Entry& e) { return e.transaction == transaction; });
  if (it == entries_.end() || it->acknowledged) return Record(call + " unknown");
  const Product* product = config_.Find(it->product);
  if (product != nullptr && product->kind == ProductKind::kOneTime) {
    it->acknowledged = true;
  } else {
    entries_.erase(it);
  }
  Record(call);
  // On failure the record still says approved: the next start delivers again, which is the
  // price of a full disk; the next purchase retries the write first.
  Write();
}

std::vector<Purchase> TestStore::Unacknowledged() {
  std::vector<Purchase> out;
  std::string call = "unacknowledged";
  for (const Entry& e : entries_) {
    if (e.acknowledged) continue;
    out.push_back({e.transaction, e.product});
    call += ' ';
    call += e.transaction;
    call += '/';
    call += e.product;
  }
  Record(std::move(call));
  return out;
}

void TestStore::Advance(double seconds) {
  if (!sheet_.up() || !settings_.answer) return;
  sheet_.remaining -= seconds;
  if (sheet_.remaining > 0) return;
  // A tester who says yes to everything takes back what is owned; anything else puts it away.
  switch (sheet_.state) {
    case PurchaseSheet::State::kOffer:
      Answer(*settings_.answer);
      break;
    case PurchaseSheet::State::kOwned:
      Answer(*settings_.answer == SheetAnswer::kApprove ? SheetAnswer::kRestore
                                                        : SheetAnswer::kClose);
      break;
    default:
      Answer(SheetAnswer::kClose);
  }
}

void TestStore::DeliverQueued() {
  if (queued_.empty()) return;
  // Only what came before this frame; what a handler causes waits for the next one.
  std::vector<Notification> due;
  due.swap(queued_);
  if (listener_ == nullptr) return;
  for (const Notification& n : due) {
    switch (n.kind) {
      case Notification::Kind::kPurchased:
        listener_->OnPurchased({n.transaction, n.product});
        break;
      case Notification::Kind::kCancelled:
        listener_->OnPurchaseCancelled(n.product);
        break;
      case Notification::Kind::kFailed:
        listener_->OnPurchaseFailed(n.product, n.reason);
        break;
      case Notification::Kind::kRestored:
        listener_->OnPurchaseRestored(n.product);
        break;
    }
  }
}

}  // namespace outpost::engine
