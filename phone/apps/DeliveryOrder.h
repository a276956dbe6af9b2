// Food deliveries from the three restaurants a call can reach: their names, numbers and
// menus, and the order a restaurant call places. The order's courier and its hand-over are
// the city services' (ServiceDispatcher). Game's main thread only.
#pragma once

#include <cstdint>
#include <string>

struct ServiceUnit;
struct ServicePoint;

// One line of a restaurant's menu.
struct MenuItem {
  const char* name;
  int32_t price;   // whole dollars
  float handOver;  // what the food is worth to CJ when it is handed over; 0 nothing
};

namespace DeliveryOrder {

constexpr int32_t kRestaurantCount = 3;
constexpr int32_t kMenuSize = 4;

// What Place answers.
enum PlaceResult : int32_t {
  kOrdered = 0,
  kCardDeclined = 1,
  kCannotDeliver = 2,
  kAlreadyOrdered = 3,
};

// 0, 1 or 2 when number is exactly [Services] Pizza, Burger or Chicken (in that order);
// -1 otherwise and for an empty number.
int32_t RestaurantForNumber(const std::string& number);
// The menu's line; an item below 0 reads as the first, above 3 as the last. The restaurant
// is 0 to 2.
const ::MenuItem& MenuItem(int32_t restaurant, int32_t item);
// The restaurant's name, 0 to 2; it is also who speaks on its line.
const char* RestaurantName(int32_t restaurant);
// Orders the item (clamped to the menu) for delivery to CJ: a courier is sent and the
// price taken. Refused when CJ cannot be found (indoors) or no courier could be sent, when
// he has less money than the price, or while the restaurant's last courier is still out.
int32_t Place(int32_t restaurant, int32_t item);
// The courier at the scene, each frame: walks up to CJ once he is on foot, hands over and,
// 2500 ms later, the food has done its work and the courier leaves.
void HandOver(ServiceUnit& unit, const ServicePoint& caller, uint64_t now);
// A delivery taken off the road before the hand-over: CJ's money back and a text from the
// restaurant saying so, with suffix after " to you". Once per order; nothing for other units.
void RefundText(ServiceUnit& unit, const char* suffix);

}  // namespace DeliveryOrder
