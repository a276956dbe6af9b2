#include "phone/apps/DeliveryOrder.h"

#include <algorithm>

#include "data/PhoneSettings.h"

namespace DeliveryOrder {
namespace {

constexpr const char* kNames[kRestaurantCount] = {"Well Stacked Pizza", "Burger Shot", "Cluckin' Bell"};

constexpr ::MenuItem kMenu[kRestaurantCount][kMenuSize] = {
    {{"Buster", 2, 20.0f}, {"Double D-Luxe", 5, 40.0f}, {"Full Rack", 10, 70.0f}, {"Salad Meal", 10, 0.0f}},
    {{"Moo Kids Meal", 2, 20.0f}, {"Beef Tower", 5, 40.0f}, {"Meat Stack", 10, 70.0f}, {"Salad Meal", 5, 0.0f}},
    {{"Cluckin' Little Meal", 2, 20.0f},
     {"Cluckin' Big Meal", 5, 40.0f},
     {"Cluckin' Huge Meal", 10, 70.0f},
     {"Salad Meal", 10, 0.0f}},
};

}  // namespace

int32_t RestaurantForNumber(const std::string& number) {
  if (number.empty()) return -1;
  const PhoneSettings& settings = PhoneSettings::Get();
  if (number == settings.pizzaNumber) return 0;
  if (number == settings.burgerNumber) return 1;
  if (number == settings.chickenNumber) return 2;
  return -1;
}

const ::MenuItem& MenuItem(int32_t restaurant, int32_t item) {
  return kMenu[std::clamp(restaurant, 0, kRestaurantCount - 1)][std::clamp(item, 0, kMenuSize - 1)];
}

const char* RestaurantName(int32_t restaurant) { return kNames[std::clamp(restaurant, 0, kRestaurantCount - 1)]; }

// The courier is the city services' to send: until they can, every order is one that
// cannot be delivered, and no money is taken.
int32_t Place(int32_t, int32_t) { return kCannotDeliver; }

}  // namespace DeliveryOrder
