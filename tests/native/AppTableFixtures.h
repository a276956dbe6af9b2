// The apps as the tests name them in bulk: the list of every app, or of every app an older
// file is offered, comes from the app tables (data/AppTables.h), so that an app added by
// docs/phone.md's "Adding an app" changes no test. A test spells only the apps it is about.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "data/AppTables.h"

namespace testsupport {

// The names joined by ",", as [Apps] writes a list.
inline std::string JoinedApps(const std::vector<std::string>& apps) {
  std::string joined;
  for (const std::string& app : apps) joined += (joined.empty() ? "" : ",") + app;
  return joined;
}

// KnownAppNames in its order, without those named.
inline std::vector<std::string> KnownAppsWithout(std::initializer_list<std::string_view> without = {}) {
  std::vector<std::string> apps;
  for (const char* app : KnownAppNames) {
    if (std::find(without.begin(), without.end(), app) == without.end()) apps.push_back(app);
  }
  return apps;
}

// The apps of AppInsertionTable in its order, without those named: with none left out, the
// [Apps] Added a first start writes.
inline std::string InsertedAppsWithout(std::initializer_list<std::string_view> without = {}) {
  std::vector<std::string> apps;
  for (const AppInsertion& row : AppInsertionTable) {
    if (std::find(without.begin(), without.end(), row.app) == without.end()) apps.push_back(row.app);
  }
  return JoinedApps(apps);
}

}  // namespace testsupport
