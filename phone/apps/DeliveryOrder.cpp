/*
 * Takes food orders by phone, brings them to the player through the service dispatcher and pays
 * back those that fail. Place checks the order, has a courier sent and then takes the money; the
 * order travels in the dispatcher's ServiceUnit. HandOver is meant to be called again and again
 * for that unit, as it moves the courier one step per call until the meal is delivered. RefundText
 * returns the price of an undelivered order. The unit's paid and delivered fields settle whether
 * money is still owed.
 */
#include "phone/apps/DeliveryOrder.h"

#include <algorithm>
#include <cmath>

#include "data/PhoneSettings.h"
#include "host/GameOperations.h"
#include "host/GameScript.h"
#include "host/GameState.h"
#include "host/Log.h"
#include "host/ScriptCommand.h"
#include "phone/apps/ServiceDispatcher.h"

namespace DeliveryOrder {
namespace {

constexpr const char* kNames[kRestaurantCount] = {"Well Stacked Pizza", "Burger Shot", "Cluckin' Bell"};

// Name, price in dollars and the amount added to the food stat; a meal with 0 there leaves that
// stat alone.
constexpr ::MenuItem kMenu[kRestaurantCount][kMenuSize] = {
    {{"Buster", 2, 20.0f}, {"Double D-Luxe", 5, 40.0f}, {"Full Rack", 10, 70.0f}, {"Salad Meal", 10, 0.0f}},
    {{"Moo Kids Meal", 2, 20.0f}, {"Beef Tower", 5, 40.0f}, {"Meat Stack", 10, 70.0f}, {"Salad Meal", 5, 0.0f}},
    {{"Cluckin' Little Meal", 2, 20.0f},
     {"Cluckin' Big Meal", 5, 40.0f},
     {"Cluckin' Huge Meal", 10, 70.0f},
     {"Salad Meal", 10, 0.0f}},
};

constexpr ServiceCrew kCouriers[kRestaurantCount] = {{448, 155, 4}, {448, 205, 5}, {448, 167, 4}};

constexpr const char* kDealFile = "DEALER";
// Larger than the distance at which the walk stops, so a courier who has walked up is within
// reach.
constexpr float kHandOverReach = 1.8f;
constexpr float kWalkUpStop = 1.2f;
constexpr int32_t kWalkUpMs = 20000;
constexpr uint64_t kWalkUpEveryMs = 3000;
constexpr uint64_t kHandOverMs = 2500;
constexpr float kAnimationBlend = 4.0f;

}  // namespace

int32_t RestaurantForNumber(const std::string& number) {
  // A restaurant whose number is left blank in the settings would otherwise match an empty number.
  if (number.empty()) return -1;
  const PhoneSettings& settings = PhoneSettings::Get();
  if (number == settings.pizzaNumber) return 0;
  if (number == settings.burgerNumber) return 1;
  if (number == settings.chickenNumber) return 2;
  return -1;
}

// Both indexes are clamped, so a bad one gives the nearest entry. The leading :: names the struct,
// which this function's own name hides in here.
const ::MenuItem& MenuItem(int32_t restaurant, int32_t item) {
  return kMenu[std::clamp(restaurant, 0, kRestaurantCount - 1)][std::clamp(item, 0, kMenuSize - 1)];
}

const char* RestaurantName(int32_t restaurant) { return kNames[std::clamp(restaurant, 0, kRestaurantCount - 1)]; }

int32_t Place(int32_t restaurant, int32_t item) {
  float x = 0.0f, y = 0.0f;
  if (Host::CurrentInterior() != 0 || !Host::PlayerXY(x, y)) return kCannotDeliver;
  restaurant = std::clamp(restaurant, 0, kRestaurantCount - 1);
  for (const ServiceUnit& unit : ServiceDispatcher::Units()) {
    // One order at a time for each restaurant; the others can still be called meanwhile.
    if (unit.kind == ServiceDispatcher::kDelivery && unit.restaurant == restaurant) return kAlreadyOrdered;
  }
  item = std::clamp(item, 0, kMenuSize - 1);
  const ::MenuItem& line = MenuItem(restaurant, item);
  if (GameScript::StoreScore() < line.price) return kCardDeclined;
  ServiceUnit order;
  order.restaurant = restaurant;
  order.item = item;
  order.paid = line.price;
  order.delivered = false;
  ServicePoint caller;
  Host::PlayerPosition(caller.x, caller.y, caller.z);
  // The money is taken only after this succeeds, so an order with no courier costs nothing.
  if (!ServiceDispatcher::Dispatch(ServiceDispatcher::kDelivery, kCouriers[restaurant], caller, &order)) {
    return kCannotDeliver;
  }
  GameScript::AddScore(-line.price);
  Log::Print("services: %s ordered from %s for $%d", line.name, RestaurantName(restaurant), line.price);
  return kOrdered;
}

void HandOver(ServiceUnit& unit, const ServicePoint& caller, uint64_t now) {
  const HostAddr ped = Host::PlayerPed();
  const int32_t player = ped ? ScriptCommand::PedHandle(ped) : 0;
  ServicePoint courier;
  if (!ped || player == 0 || !ServiceDispatcher::PedPosition(unit.driver, courier)) return;
  GameScript::RequestAnimation(kDealFile);
  const float d = std::hypot(courier.x - caller.x, courier.y - caller.y);
  const ::MenuItem& line = MenuItem(unit.restaurant, unit.item);
  if (unit.busy) {
    // From busyTick 10000 the meal is handed over at the first call after tick 12500, which gives
    // the animations time to play.
    if (now - unit.busyTick <= kHandOverMs) return;
    const float most = Host::PedMaxHealth(ped);
    if (Host::PedHealth(ped) < most) Host::SetHealth(ped, most);
    if (line.handOver > 0.0f) GameScript::AddToFoodStat(line.handOver);
    // Set before the courier leaves, so that RefundText pays nothing back for a meal received.
    unit.delivered = true;
    Log::Print("services: %s delivered a %s", RestaurantName(unit.restaurant), line.name);
    ServiceDispatcher::Leave(unit);
    return;
  }
  if (GameScript::IsCharOnFoot(player) && GameScript::HasAnimationLoaded(kDealFile) && d <= kHandOverReach) {
    GameScript::TaskTurnCharToFaceChar(unit.driver, player);
    GameScript::TaskTurnCharToFaceChar(player, unit.driver);
    GameScript::TaskPlayAnim(unit.driver, "DEALER_DEAL", kDealFile, kAnimationBlend);
    GameScript::TaskPlayAnim(player, "DRUGS_BUY", kDealFile, kAnimationBlend);
    unit.busy = 1;
    unit.busyTick = now;
  } else if (now - unit.followTick > kWalkUpEveryMs) {
    GameScript::TaskGotoChar(unit.driver, player, kWalkUpMs, kWalkUpStop);
    unit.followTick = now;
  }
}

void RefundText(ServiceUnit& unit, const char* suffix) {
  if (unit.kind != ServiceDispatcher::kDelivery || unit.delivered || unit.paid == 0) return;
  GameScript::AddScore(unit.paid);
  std::string text = "Sorry, we couldn't get your ";
  text.append(MenuItem(unit.restaurant, unit.item).name).append(" to you").append(suffix).append(". Your $");
  text.append(std::to_string(unit.paid)).append(" has been refunded.");
  const std::string& number = ServiceDispatcher::RestaurantNumber(unit.restaurant);
  // The money is already back by now, so a missing sink or number loses only the message.
  if (ServiceDispatcher::Sink() && !number.empty()) ServiceDispatcher::Sink()(number, text);
  // Makes a second call for the same unit pay nothing.
  unit.paid = 0;
}

}  // namespace DeliveryOrder
