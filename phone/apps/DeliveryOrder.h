// Food deliveries from the three restaurants a call can reach: their names, numbers and
// menus, and the order a restaurant call places. The order's courier and its hand-over are
// the city services' (ServiceDispatcher). Game's main thread only.
#pragma once

#include <cstdint>
#include <string>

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
// Orders the item for delivery to CJ and takes the money. Until the courier can be sent,
// no restaurant can deliver.
int32_t Place(int32_t restaurant, int32_t item);

}  // namespace DeliveryOrder
