// The game's side of purchases: a product the store approved is delivered by running its
// actions (the boosts' own operations), then acknowledged, so the store hands it over once. At
// start-up, whatever a killed game left approved but undelivered is delivered first.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/purchases/purchase_settings.h"
#include "engine/registry.h"
#include "platform/purchase_service.h"

namespace outpost::engine {

class PurchaseDelivery final : public PurchaseListener {
 public:
  /// Runs a component's operation, as a button would.
  using Invoke = std::function<void(Component&, std::string_view operation)>;

  /// Listens to `service` from now on. The products' actions were checked with the settings.
  PurchaseDelivery(PurchaseService& service, const PurchaseConfig& config, Registry& registry,
                   Invoke invoke);
  ~PurchaseDelivery();
  PurchaseDelivery(const PurchaseDelivery&) = delete;
  PurchaseDelivery& operator=(const PurchaseDelivery&) = delete;

  /// Delivers, once each, the purchases a killed game did not.
  void DeliverUnacknowledged();

  void OnPurchased(const Purchase& purchase) override;
  // The sheet has told the player; the game has nothing to undo.
  void OnPurchaseCancelled(std::string_view) override {}
  void OnPurchaseFailed(std::string_view, std::string_view) override {}
  void OnPurchaseRestored(std::string_view product) override { Deliver(product); }

 private:
  struct Step {
    Component* component;
    std::string operation;
  };
  struct Route {
    std::string product;
    std::vector<Step> steps;
  };
  /// False for a product the settings no longer sell: it stays unacknowledged, kept for a game
  /// that knows it.
  bool Deliver(std::string_view product);

  PurchaseService& service_;
  Invoke invoke_;
  std::vector<Route> routes_;
};

}  // namespace outpost::engine
