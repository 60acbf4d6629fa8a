// The app store as the game sees it: a product is asked for, the store's own sheet answers later,
// and an approved purchase stays the store's business until the game says it has delivered it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace outpost {

/// A purchase the store approved: its transaction and the product sold.
struct Purchase {
  std::string transaction;
  std::string product;
  friend bool operator==(const Purchase&, const Purchase&) = default;
};

/// What the store tells the game, always between frames.
class PurchaseListener {
 public:
  /// The store took the payment: deliver the product, then acknowledge the transaction.
  virtual void OnPurchased(const Purchase& purchase) = 0;
  /// The player closed the sheet without buying.
  virtual void OnPurchaseCancelled(std::string_view product) = 0;
  /// The store did not sell the product, for `reason`; nothing was charged.
  virtual void OnPurchaseFailed(std::string_view product, std::string_view reason) = 0;
  /// A one-time product the player already owns, handed back at the player's asking.
  virtual void OnPurchaseRestored(std::string_view product) = 0;

 protected:
  ~PurchaseListener() = default;
};

/// Purchases through the store, each delivered once: approved, delivered, acknowledged.
class PurchaseService {
 public:
  /// Where notifications go; null sends them nowhere.
  virtual void SetListener(PurchaseListener* listener) = 0;
  /// Opens the store's sheet for the product; the answer comes to the listener.
  virtual void Buy(std::string_view product) = 0;
  /// The transaction's product is delivered; until then the store hands it over at every start.
  virtual void Acknowledge(std::string_view transaction) = 0;
  /// Approved purchases not yet acknowledged, oldest first: a game killed before delivering.
  virtual std::vector<Purchase> Unacknowledged() = 0;

 protected:
  ~PurchaseService() = default;
};

}  // namespace outpost
