// Index
//   [SECTION] Shared pieces
//   [SECTION] The phone's rules
//   [SECTION] The radar's rules
#include "data/SettingKeys.h"

#include <cfloat>
#include <cmath>

#include "host/Log.h"
#include "host/Text.h"

namespace SettingKeys {
namespace {

// [SECTION] Shared pieces
template <class T>
T Clamp(T value, T low, T high) {
  return value < low ? low : value > high ? high : value;
}

// Three numbers as "%f , %f , %f" scans them: white space allowed round the commas.
bool ScanTriple(const std::string& text, std::array<double, 3>& out) {
  const char* p = text.c_str();
  for (size_t i = 0; i < 3; ++i) {
    if (i > 0) {
      while (Text::IsSpace(*p)) ++p;
      if (*p != ',') return false;
      ++p;
    }
    const char* end = p;
    const double value = Ini::ToDouble(p, &end);
    if (end == p) return false;
    out[i] = value;
    p = end;
  }
  return true;
}

// The radar's fetch: the raw value as a 64-byte GetPrivateProfileStringA gives it; false when
// the key is missing or empty.
constexpr size_t kRadarValueBuffer = 64;

bool Fetch(const Ini::File& file, const char* section, const char* key, std::string& raw) {
  raw = Ini::ReadRaw(file, section, key, "", kRadarValueBuffer);
  return !raw.empty();
}

// The value after its leading blanks and tabs.
std::string_view AfterBlanks(const std::string& raw) {
  const size_t first = raw.find_first_not_of(Text::kBlanks);
  return first == std::string::npos ? std::string_view() : std::string_view(raw).substr(first);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The number in a value, checked against lo..hi as the setting's own float. Logs and gives
// false when the value is no number or lies outside (not-a-number lies outside everything).
bool CheckNumber(const char* key, const std::string& raw, float lo, float hi, float& value) {
  const char* end = nullptr;
  const double number = Ini::ToDouble(raw.c_str(), &end);
  if (end == raw.c_str()) {
    Log::Print("radar config: %s=%s is not a number, keeping the default", key, raw.c_str());
    return false;
  }
  // Beyond a float's range the conversion would be undefined; such a value is outside anyway.
  const bool representable = number >= -FLT_MAX && number <= FLT_MAX;
  const float v = representable ? static_cast<float>(number) : 0.0f;
  if (!representable || !(lo <= v && v <= hi)) {
    Log::Print("radar config: %s=%s is outside %g to %g, keeping the default", key, raw.c_str(), lo, hi);
    return false;
  }
  value = v;
  return true;
}

}  // namespace

// [SECTION] The phone's rules
float ClampedNumber(const Ini::File& file, const char* section, const char* key, const char* def, float lo,
                    float hi) {
  double value = Ini::ToDouble(Ini::ReadString(file, section, key, def).c_str());
  if (std::isnan(value)) value = Ini::ToDouble(def);
  // Clamped as a double: a huge value, an infinity included, lands on the range's edge
  // rather than turning into a float it does not fit.
  return static_cast<float>(Clamp(value, static_cast<double>(lo), static_cast<double>(hi)));
}

int32_t ClampedInteger(const Ini::File& file, const char* section, const char* key, const char* def, int32_t lo,
                       int32_t hi) {
  return Clamp(Ini::ToInt32(Ini::ReadString(file, section, key, def).c_str(), 10), lo, hi);
}

bool IntegerFlag(const Ini::File& file, const char* section, const char* key, const char* def) {
  return Ini::ToInt32(Ini::ReadString(file, section, key, def).c_str(), 10) != 0;
}

void AnyHexColour(const Ini::File& file, const char* section, const char* key, uint32_t& colour) {
  const std::string value = Ini::ReadString(file, section, key, "");
  if (!value.empty()) colour = Ini::ToUnsigned32(value.c_str(), 16);
}

bool WordChoice(const Ini::File& file, const char* section, const char* key, const char* def, const char* other) {
  return !Text::EqualsNoCase(Ini::ReadString(file, section, key, def), other);
}

SettingsVector Triple(const Ini::File& file, const char* section, const char* key, const char* def, float lo,
                      float hi) {
  // A part beyond the range lands on its edge; without a range (the float's own), a part
  // past what a float holds has no edge to land on and is as unusable as NaN.
  const bool ranged = lo > -FLT_MAX || hi < FLT_MAX;
  const auto usable = [&](double part) { return ranged ? !std::isnan(part) : part >= -FLT_MAX && part <= FLT_MAX; };
  std::array<double, 3> parts{};
  if (!ScanTriple(Ini::ReadString(file, section, key, ""), parts) || !usable(parts[0]) || !usable(parts[1]) ||
      !usable(parts[2])) {
    parts = {};
    ScanTriple(def, parts);
  }
  SettingsVector v{};
  for (size_t i = 0; i < 3; ++i) {
    v[i] = static_cast<float>(Clamp(parts[i], static_cast<double>(lo), static_cast<double>(hi)));
  }
  return v;
}

void KeyCode(const Ini::File& file, const char* section, const char* key, const char* def, int32_t& code) {
  const std::string value = Ini::ReadString(file, section, key, def);
  if (value.empty()) return;
  if (Text::EqualsNoCase(value, "none") || Text::EqualsNoCase(value, "off") || value == "0") {
    code = 0;
  } else if (value.size() == 1) {
    code = static_cast<unsigned char>(Text::Upper(value[0]));  // a letter or digit is its own key
  } else {
    code = Ini::ToInt32(value.c_str(), 0);
  }
}

// [SECTION] The radar's rules
bool StrictColour(const Ini::File& file, const char* section, const char* key, uint32_t& out) {
  std::string raw;
  if (!Fetch(file, section, key, raw)) return false;
  std::string_view p = AfterBlanks(raw);
  if (p.starts_with('#')) {
    p.remove_prefix(1);
  } else if (p.starts_with("0x") || p.starts_with("0X")) {
    p.remove_prefix(2);
  }
  uint32_t value = 0;
  size_t digits = 0;
  for (; digits < p.size() && HexDigit(p[digits]) >= 0; ++digits) {
    value = (value << 4) | static_cast<uint32_t>(HexDigit(p[digits]));
  }
  // Only blanks, tabs and carriage returns may follow the digits.
  const bool clean = p.substr(digits).find_first_not_of(" \t\r") == std::string_view::npos;
  if (!clean || (digits != 6 && digits != 8)) {
    Log::Print("radar config: %s=%s is not a colour; six or eight hex digits (AARRGGBB), keeping the default", key,
               raw.c_str());
    return false;
  }
  out = digits == 6 ? (value | 0xFF000000u) : value;
  return true;
}

bool WordFlag(const Ini::File& file, const char* section, const char* key, bool& out) {
  std::string raw;
  if (!Fetch(file, section, key, raw)) return false;
  const std::string_view p = AfterBlanks(raw);
  // Only the beginning counts: "only" is true, "none" is false.
  for (const char* yes : {"1", "true", "yes", "on"}) {
    if (Text::StartsWithNoCase(p, yes)) {
      out = true;
      return true;
    }
  }
  for (const char* no : {"0", "false", "no", "off"}) {
    if (Text::StartsWithNoCase(p, no)) {
      out = false;
      return true;
    }
  }
  Log::Print("radar config: %s=%s is not yes or no, keeping the default", key, raw.c_str());
  return false;
}

bool CheckedNumber(const Ini::File& file, const char* section, const char* key, float lo, float hi, float& out) {
  std::string raw;
  if (!Fetch(file, section, key, raw)) return false;
  return CheckNumber(key, raw, lo, hi, out);
}

bool CheckedUnsigned(const Ini::File& file, const char* section, const char* key, float lo, float hi,
                     uint32_t& out) {
  std::string raw;
  if (!Fetch(file, section, key, raw)) return false;
  float value = 0;
  if (!CheckNumber(key, raw, lo, hi, value)) return false;
  out = static_cast<uint32_t>(value + 0.5f);
  return true;
}

bool Units(const Ini::File& file, const char* section, const char* key, uint8_t& out) {
  std::string raw;
  if (!Fetch(file, section, key, raw)) return false;
  const std::string_view p = AfterBlanks(raw);
  for (const char* metric : {"km", "kilomet", "metric"}) {
    if (Text::StartsWithNoCase(p, metric)) {
      out = 1;
      return true;
    }
  }
  for (const char* imperial : {"mi", "imperial"}) {
    if (Text::StartsWithNoCase(p, imperial)) {
      out = 0;
      return true;
    }
  }
  Log::Print("radar config: %s=%s is not miles or km, keeping the default", key, raw.c_str());
  return false;
}

}  // namespace SettingKeys
