// The phone store's tests' world: a simulated game in a folder of its own, its log open and
// the store's path in it. The store is one global and the log opens once per process, so
// every test that loads or saves is a game process of its own.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "data/PhoneStore.h"
#include "host/Log.h"
#include "sim/SimGame.h"
#include "tests/native/GameFixtures.h"
#include "tests/native/TestSupport.h"

namespace storetest {

struct StoreWorld {
  testsupport::TempDir dir;
  sim::SimGame game;
  std::string path;

  StoreWorld() : game(testsupport::InFolder(dir)), path(dir / "ostrelle-phone.dat") {
    Log::Open("ostrelle-phone.log", "Ostrelle phone");
    PhoneStore::SetPath(path);
  }
  std::vector<std::string> Messages() const { return testsupport::LogMessages(dir / "ostrelle-phone.log"); }
  bool Logged(const std::string& message) const {
    const std::vector<std::string> all = Messages();
    return std::find(all.begin(), all.end(), message) != all.end();
  }
  bool LoggedStartingWith(const std::string& start) const {
    for (const std::string& message : Messages()) {
      if (message.rfind(start, 0) == 0) return true;
    }
    return false;
  }
};

// Built piece by piece: GCC 12 sees an overlap that cannot happen in "(" + std::to_string(...)
// once optimised (-Werror=restrict).
inline std::string ErrorText(int error) {
  std::string text = "(";
  text += std::to_string(error);
  text += ')';
  return text;
}

// What a failed save's line says comes next.
inline const std::string kTriesAgain = "the phone tries again every 5 s and as the game closes";
// How a save that failed leaves the file at the name, as its log line ends.
inline const std::string kUntouched = "not saved, and the file at the name is untouched; " + kTriesAgain;
inline const std::string kNothingPut = "not saved, and nothing is put at the name; " + kTriesAgain;
// The line of the first save that works after one failed.
inline std::string SavedAgain(const std::string& path) {
  return "phone: " + path + " is saved again - the changes the saves before could not write are on the disk";
}

}  // namespace storetest
