// The settings read from any file, as the phone and the radar read theirs: every number
// their key tables give a range ends in that range and finite, whatever the file says; the
// phone's whole load (the default file's repair, the migrations and the lists) keeps its
// fix-ups, and the radar's keeps its outline and its panel on the screen.
#include <cmath>
#include <cstdint>
#include <string>

#include "data/PhoneSettings.h"
#include "fuzz/FuzzSupport.h"
#include "host/Draw2D.h"
#include "radar3d/RadarConfig.h"

namespace {

bool Within(float value, float lo, float hi) { return std::isfinite(value) && value >= lo && value <= hi; }

// Every ranged field of the record read from the file by its table alone (before the
// loaders' own fix-ups) lies in its key's range.
template <class Record>
bool KeysKeepTheirRanges(const std::string& path, SettingKeys::Table<Record> keys) {
  using SettingKeys::Kind;
  Record record;
  SettingKeys::Read(path, keys, record);
  for (const SettingKeys::Key<Record>& k : keys) {
    bool kept = true;
    switch (k.kind) {
      case Kind::ClampedNumber:
      case Kind::CheckedNumber: kept = Within(record.*k.field.number, k.lo, k.hi); break;
      case Kind::ClampedInteger:
        kept = Within(static_cast<float>(record.*k.field.integer), k.lo, k.hi);
        break;
      case Kind::CheckedUnsigned: kept = Within(static_cast<float>(record.*k.field.unsigned32), k.lo, k.hi); break;
      case Kind::Triple:
        for (float v : record.*k.field.triple) kept = kept && Within(v, k.lo, k.hi);
        break;
      default: break;
    }
    if (!kept) {
      std::fprintf(stderr, "fuzz: [%s] %s out of its range\n", k.section, k.key);
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string phone = fuzz::WriteInput(PhoneSettings::kFileName, data, size);
  fuzz::Require(KeysKeepTheirRanges(phone, PhoneSettings::Keys()), "a phone setting stays in its range");
  PhoneSettings::Load(fuzz::Folder());
  const PhoneSettings& s = PhoneSettings::Get();
  fuzz::Require(s.stocksClose >= s.stocksOpen + 0.5f, "the market closes at least half an hour after it opens");
  for (const StockEntry& stock : s.stocks) {
    fuzz::Require(std::isfinite(stock.price) && stock.price > 0.0f && stock.drift >= 0.0f && stock.drift <= 1.0f,
                  "a company's price is positive and its drift 0 to 1");
  }
  fuzz::Require(!s.stocks.empty(), "the market lists a company at least");

  const std::string radar = fuzz::WriteInput("ostrelle-radar.ini", data, size);
  fuzz::Require(KeysKeepTheirRanges(radar, RadarConfig::Keys()), "a radar setting stays in its range");
  const RadarSettings r = RadarConfig::Read(radar);
  fuzz::Require(r.RibbonOutlineWidth > r.RibbonWidth, "the ribbon's outline is wider than the ribbon");
  fuzz::Require(r.Left + r.Width <= Host::kHudSpace.width && r.BottomMargin + r.Height <= Host::kHudSpace.height,
                "the radar's panel stays on the screen");
  return 0;
}
