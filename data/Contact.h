// One person in the phone's contacts: the ones shipped in the settings file and the ones the
// player adds, which the phone store keeps.
#pragma once

#include <string>

struct Contact {
  std::string name;
  std::string number;
  std::string picture;  // an [Icons] picture name, or empty
};
