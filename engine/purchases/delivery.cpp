/*
 * Turns the products' action texts into routes of component and operation at construction, then
 * runs a route when the store reports a purchase. New and left-over purchases both go through
 * OnPurchased, which acknowledges only after Deliver found the product; a restored one is
 * delivered without acknowledgement.
 */
#include "engine/purchases/delivery.h"

namespace outpost::engine {

PurchaseDelivery::PurchaseDelivery(PurchaseService& service, const PurchaseConfig& config,
                                   Registry& registry, Invoke invoke)
    : service_(service), invoke_(std::move(invoke)) {
  for (const Product& product : config.products) {
    Route& route = routes_.emplace_back();
    route.product = product.id;
    for (const std::string& action : product.deliver) {
      // "Boost.ADD" splits into component "Boost" and operation "ADD".
      const std::size_t dot = action.find('.');
      ComponentEntry* entry = dot == std::string::npos
                                  ? nullptr
                                  : registry.Find(std::string_view(action).substr(0, dot));
      if (entry == nullptr) continue;
      // Holds a plain pointer, so the registry's components must outlive this object.
      route.steps.push_back({entry->component, action.substr(dot + 1)});
    }
  }
  // Registered last, so a purchase reported from here on finds the routes complete.
  service_.SetListener(this);
}

PurchaseDelivery::~PurchaseDelivery() {
  service_.SetListener(nullptr);
}

bool PurchaseDelivery::Deliver(std::string_view product) {
  for (const Route& route : routes_) {
    if (route.product != product) continue;
    for (const Step& step : route.steps) invoke_(*step.component, step.operation);
    return true;
  }
  return false;
}

void PurchaseDelivery::OnPurchased(const Purchase& purchase) {
  // The boosts save the game's keys before they return, so the product is in the save before
  // the store is told to let the purchase go.
  if (Deliver(purchase.product)) service_.Acknowledge(purchase.transaction);
}

void PurchaseDelivery::DeliverUnacknowledged() {
  for (const Purchase& purchase : service_.Unacknowledged()) OnPurchased(purchase);
}

}  // namespace outpost::engine
