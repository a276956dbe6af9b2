// The typed values of the settings files, in one place, and the tables of keys that drive a
// settings record. Each record (PhoneSettings, RadarSettings) lists its keys once, as a
// constexpr table of (section, key, kind, field, default, range); reading the file, comparing
// two records and checking the default file all walk that one table.
//
// The phone and the radar read some values by different rules, and must keep doing so: files
// written for either are out in players' hands. Each rule is named for what it does.
//
//   value     the phone's rule                        the radar's rule
//   colour    AnyHexColour: any hex, never refused    StrictColour: 6 or 8 digits, refusal logged
//   flag      IntegerFlag: an integer, not 0 is on    WordFlag: 1/true/yes/on, 0/false/no/off
//   number    ClampedNumber, ClampedInteger           CheckedNumber, CheckedUnsigned: refused
//             (clamped into range)                    outside the range, the refusal logged
//
// Index
//   [SECTION] The phone's rules
//   [SECTION] The radar's rules
//   [SECTION] Key tables
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <type_traits>

#include "data/Ini.h"

using SettingsVector = std::array<float, 3>;

namespace SettingKeys {

// [SECTION] The phone's rules
// Each value is fetched as Ini::ReadString gives it (512 bytes, blanks and tabs trimmed), with
// the key's default text standing in for a missing key. Nothing is refused and nothing is
// logged: a value that does not read becomes whatever its rule makes of it.

// The C library's decimal number, clamped to lo..hi (an infinity lands on the range's edge); NaN,
// which would pass every clamp, reads as def.
float ClampedNumber(const Ini::File& file, const char* section, const char* key, const char* def, float lo,
                    float hi);
// A whole number as Windows' 32-bit strtol reads it, clamped to lo..hi.
int32_t ClampedInteger(const Ini::File& file, const char* section, const char* key, const char* def, int32_t lo,
                       int32_t hi);
// An integer: true when not 0.
bool IntegerFlag(const Ini::File& file, const char* section, const char* key, const char* def);
// Only a value that is not empty replaces the colour: the hex digits, with or without "0x", as
// Windows' 32-bit strtoul reads them (no digit at all gives 0).
void AnyHexColour(const Ini::File& file, const char* section, const char* key, uint32_t& colour);
// True unless the value is the word other, in any case ("right" unless "left").
bool WordChoice(const Ini::File& file, const char* section, const char* key, const char* def, const char* other);
// Three numbers as "%f , %f , %f" scans them, each clamped to lo..hi (an infinity lands on the
// range's edge). When the value does not give three numbers, or one is NaN, or (for a triple
// without a range) one lies past a float's range, the default text's.
SettingsVector Triple(const Ini::File& file, const char* section, const char* key, const char* def, float lo,
                      float hi);
// A Windows virtual-key code: "None", "Off" (any case) or "0" is no key (0); one character is
// its own key, upper-cased; anything longer a number in C notation ("0x70" is F1); an empty
// value keeps code as it is.
void KeyCode(const Ini::File& file, const char* section, const char* key, const char* def, int32_t& code);

// [SECTION] The radar's rules
// Each value is fetched raw into 64 bytes (longer values are cut to 63 characters). A missing
// or empty key is silent; a value that does not fit is refused with one "radar config:" log
// line naming the key and quoting the value. True when out was set; a refusal leaves it alone.

// "#" or "0x" (optional), then exactly 6 or 8 hex digits; 6 digits are opaque.
bool StrictColour(const Ini::File& file, const char* section, const char* key, uint32_t& out);
// By its first letters: "1", "true", "yes", "on" or "0", "false", "no", "off", in any case.
bool WordFlag(const Ini::File& file, const char* section, const char* key, bool& out);
// The C library's decimal number, taken only when lo <= value <= hi as a float.
bool CheckedNumber(const Ini::File& file, const char* section, const char* key, float lo, float hi, float& out);
// As CheckedNumber (so 12.7 and 1e2 are numbers too), rounded to the nearest whole number.
bool CheckedUnsigned(const Ini::File& file, const char* section, const char* key, float lo, float hi,
                     uint32_t& out);
// By its first letters: "km", "kilomet" or "metric" give 1; "mi" or "imperial" give 0.
bool Units(const Ini::File& file, const char* section, const char* key, uint8_t& out);

// [SECTION] Key tables
enum class Kind : uint8_t {
  // The phone's rules.
  ClampedNumber,
  ClampedInteger,
  IntegerFlag,
  AnyHexColour,
  Text,
  WordChoice,
  Triple,
  KeyCode,
  // The radar's rules.
  StrictColour,
  WordFlag,
  CheckedNumber,
  CheckedUnsigned,
  Units,
};

// The record's field a key fills; which member is set follows from the key's kind.
template <class Record>
union Field {
  float Record::*number;
  int32_t Record::*integer;
  uint32_t Record::*unsigned32;
  bool Record::*flag;
  uint8_t Record::*byte;
  std::string Record::*text;
  SettingsVector Record::*triple;
};

template <class Record>
struct Key {
  const char* section;
  const char* key;
  Kind kind;
  Field<Record> field;
  const char* def = "";        // the phone's rules: what a missing key reads as
  float lo = 0.0f, hi = 0.0f;  // the range, for the kinds that have one
  const char* other = nullptr;  // WordChoice: the word that turns the flag off

  using R = Record;
  static constexpr float kUnbounded = std::numeric_limits<float>::max();

  static constexpr Key ClampedNumber(const char* s, const char* k, float R::*f, const char* def, float lo, float hi) {
    return {s, k, Kind::ClampedNumber, {.number = f}, def, lo, hi};
  }
  static constexpr Key ClampedInteger(const char* s, const char* k, int32_t R::*f, const char* def, int32_t lo,
                                      int32_t hi) {
    return {s, k, Kind::ClampedInteger, {.integer = f}, def, static_cast<float>(lo), static_cast<float>(hi)};
  }
  static constexpr Key IntegerFlag(const char* s, const char* k, bool R::*f, const char* def) {
    return {s, k, Kind::IntegerFlag, {.flag = f}, def};
  }
  static constexpr Key AnyHexColour(const char* s, const char* k, uint32_t R::*f) {
    return {s, k, Kind::AnyHexColour, {.unsigned32 = f}};
  }
  static constexpr Key Text(const char* s, const char* k, std::string R::*f, const char* def) {
    return {s, k, Kind::Text, {.text = f}, def};
  }
  static constexpr Key WordChoice(const char* s, const char* k, bool R::*f, const char* def, const char* other) {
    return {s, k, Kind::WordChoice, {.flag = f}, def, 0.0f, 0.0f, other};
  }
  static constexpr Key Triple(const char* s, const char* k, SettingsVector R::*f, const char* def,
                              float lo = -kUnbounded, float hi = kUnbounded) {
    return {s, k, Kind::Triple, {.triple = f}, def, lo, hi};
  }
  static constexpr Key KeyCode(const char* s, const char* k, int32_t R::*f, const char* def) {
    return {s, k, Kind::KeyCode, {.integer = f}, def};
  }
  static constexpr Key StrictColour(const char* s, const char* k, uint32_t R::*f) {
    return {s, k, Kind::StrictColour, {.unsigned32 = f}};
  }
  static constexpr Key WordFlag(const char* s, const char* k, bool R::*f) {
    return {s, k, Kind::WordFlag, {.flag = f}};
  }
  static constexpr Key CheckedNumber(const char* s, const char* k, float R::*f, float lo, float hi) {
    return {s, k, Kind::CheckedNumber, {.number = f}, "", lo, hi};
  }
  static constexpr Key CheckedUnsigned(const char* s, const char* k, uint32_t R::*f, float lo, float hi) {
    return {s, k, Kind::CheckedUnsigned, {.unsigned32 = f}, "", lo, hi};
  }
  static constexpr Key Units(const char* s, const char* k, uint8_t R::*f) { return {s, k, Kind::Units, {.byte = f}}; }
};

template <class Record>
using Table = std::span<const Key<Record>>;

// Reads one key of the file into its field by the key's rule.
template <class Record>
void ReadKey(const Ini::File& file, const Key<Record>& k, Record& r) {
  const char* s = k.section;
  switch (k.kind) {
    case Kind::ClampedNumber: r.*k.field.number = ClampedNumber(file, s, k.key, k.def, k.lo, k.hi); break;
    case Kind::ClampedInteger:
      r.*k.field.integer =
          ClampedInteger(file, s, k.key, k.def, static_cast<int32_t>(k.lo), static_cast<int32_t>(k.hi));
      break;
    case Kind::IntegerFlag: r.*k.field.flag = IntegerFlag(file, s, k.key, k.def); break;
    case Kind::AnyHexColour: AnyHexColour(file, s, k.key, r.*k.field.unsigned32); break;
    case Kind::Text: r.*k.field.text = Ini::ReadString(file, s, k.key, k.def); break;
    case Kind::WordChoice: r.*k.field.flag = WordChoice(file, s, k.key, k.def, k.other); break;
    case Kind::Triple: r.*k.field.triple = Triple(file, s, k.key, k.def, k.lo, k.hi); break;
    case Kind::KeyCode: KeyCode(file, s, k.key, k.def, r.*k.field.integer); break;
    case Kind::StrictColour: StrictColour(file, s, k.key, r.*k.field.unsigned32); break;
    case Kind::WordFlag: WordFlag(file, s, k.key, r.*k.field.flag); break;
    case Kind::CheckedNumber: CheckedNumber(file, s, k.key, k.lo, k.hi, r.*k.field.number); break;
    case Kind::CheckedUnsigned: CheckedUnsigned(file, s, k.key, k.lo, k.hi, r.*k.field.unsigned32); break;
    case Kind::Units: Units(file, s, k.key, r.*k.field.byte); break;
  }
}

// Every key of the table, in its order (the order of any log lines), from the file as read
// once.
template <class Record>
void Read(const Ini::File& file, std::type_identity_t<Table<Record>> keys, Record& record) {
  for (const Key<Record>& k : keys) ReadKey(file, k, record);
}
template <class Record>
void Read(const std::string& path, std::type_identity_t<Table<Record>> keys, Record& record) {
  Read<Record>(Ini::ReadFile(path), keys, record);
}

// The key's field holds the same bits in both records (so a NaN equals itself, and 0 is not
// -0: a change of any bit is a change).
template <class Record>
bool SameField(const Key<Record>& k, const Record& a, const Record& b) {
  switch (k.kind) {
    case Kind::ClampedNumber:
    case Kind::CheckedNumber:
      return std::bit_cast<uint32_t>(a.*k.field.number) == std::bit_cast<uint32_t>(b.*k.field.number);
    case Kind::ClampedInteger:
    case Kind::KeyCode:
      return a.*k.field.integer == b.*k.field.integer;
    case Kind::AnyHexColour:
    case Kind::StrictColour:
    case Kind::CheckedUnsigned:
      return a.*k.field.unsigned32 == b.*k.field.unsigned32;
    case Kind::IntegerFlag:
    case Kind::WordChoice:
    case Kind::WordFlag:
      return a.*k.field.flag == b.*k.field.flag;
    case Kind::Units: return a.*k.field.byte == b.*k.field.byte;
    case Kind::Text: return a.*k.field.text == b.*k.field.text;
    case Kind::Triple:
      return std::bit_cast<std::array<uint32_t, 3>>(a.*k.field.triple) ==
             std::bit_cast<std::array<uint32_t, 3>>(b.*k.field.triple);
  }
  return false;
}

template <class Record>
bool Same(std::type_identity_t<Table<Record>> keys, const Record& a, const Record& b) {
  for (const Key<Record>& k : keys) {
    if (!SameField(k, a, b)) return false;
  }
  return true;
}

// The key of that section and name (as the table spells them); null when the table has none.
template <class Record>
const Key<Record>* Find(Table<Record> keys, const char* section, const char* key) {
  for (const Key<Record>& k : keys) {
    if (std::strcmp(k.section, section) == 0 && std::strcmp(k.key, key) == 0) return &k;
  }
  return nullptr;
}

}  // namespace SettingKeys
