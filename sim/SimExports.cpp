/*
 * Turns one line of text into a typed call of a function looked up by name at run time, and its
 * answer into a sentence. A table gives each name a shape, and the shape drives the rest: Parse
 * counts and converts the words by it, Wants phrases the refusal by it, and Call picks by it the
 * pointer type to cast to. Check and Call both go through Parse, so a line is judged alike when
 * read and when run. Nothing is kept between calls. A new shape needs its case in all three
 * switches.
 */
#include "sim/SimExports.h"

#include <dlfcn.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace sim::SimExports {
namespace {

// What an export takes and gives back, as its header declares it.
enum class Shape {
  Nothing,         // void ()
  Int,             // int32 ()
  Float,           // float ()
  Route,           // void (const float* xyz, int32 count): points as X Y Z triples
  ProjectOnPanel,  // int32 (float x, float y, float* sx, float* sy)
  Layout,          // int32 (float* bounds): four outputs
  PhoneMap,        // pointer (const float request[6], int32 width, int32 height)
  ProjectOnMap,    // int32 (const float* xyz, float* uv)
  TextOf,          // const char* (int32)
  IntOf,           // int32 (int32)
  NothingOf,       // void (int32)
  TextOfTwo,       // const char* (int32, int32)
  NothingOfTwo,    // void (int32, int32)
};

// The name is both the word a script writes and the symbol dlsym looks up. The shape has to match
// the function's real signature, because Call casts to it and nothing can check the cast.
struct Export {
  const char* name;
  Shape shape;
};

constexpr Export kExports[] = {
    {"OstrellePhoneOpen", Shape::Nothing},
    {"HoltmereRadar3DDrawBackground", Shape::Int},
    {"HoltmereRadar3DGetRouteRemaining", Shape::Float},
    {"HoltmereRadar3DHasGpsRoute", Shape::Int},
    {"HoltmereRadar3DOwnsNavigation", Shape::Int},
    {"HoltmereRadar3DProjectWorld", Shape::ProjectOnPanel},
    {"HoltmereRadar3DSetGpsRoute", Shape::Route},
    {"HoltmereRadar3DSetMissionRoute", Shape::Route},
    {"HoltmereRadar3DTickNavigation", Shape::Nothing},
    {"OstrelleRadarLuaDraw", Shape::Int},
    {"OstrelleRadarLuaLayout", Shape::Layout},
    {"OstrelleRadarPhoneMap", Shape::PhoneMap},
    {"OstrelleRadarPhoneMapProject", Shape::ProjectOnMap},
    {"OstrelleTrainerActionCount", Shape::Int},
    {"OstrelleTrainerActionLabel", Shape::TextOf},
    {"OstrelleTrainerActionGroup", Shape::TextOf},
    {"OstrelleTrainerActionState", Shape::IntOf},
    {"OstrelleTrainerActionRun", Shape::NothingOf},
    {"OstrelleTrainerListCount", Shape::IntOf},
    {"OstrelleTrainerListName", Shape::TextOfTwo},
    {"OstrelleTrainerListPick", Shape::NothingOfTwo},
    {"OstrelleTrainerOpen", Shape::Int},
};

// What each shape takes, for the refusal.
const char* Wants(Shape shape) {
  // Layout counts as taking no arguments because Call supplies the array it writes to.
  switch (shape) {
    case Shape::Nothing: case Shape::Int: case Shape::Float: case Shape::Layout: return "no arguments";
    case Shape::Route: return "points as X Y Z, none to cancel";
    case Shape::ProjectOnPanel: return "a point X Y";
    case Shape::PhoneMap: return "X Y Z HEADING TILT DISTANCE WIDTH HEIGHT";
    case Shape::ProjectOnMap: return "a point X Y Z";
    case Shape::TextOf: case Shape::IntOf: case Shape::NothingOf: return "one whole number";
    case Shape::TextOfTwo: case Shape::NothingOfTwo: return "two whole numbers";
  }
  return "";
}

// The call's words once read: its export and its numbers, whole or not as the shape says.
struct Parsed {
  // Points into kExports, which lasts as long as the program, so it stays good after Parse
  // returns.
  const Export* what = nullptr;
  std::vector<float> reals;
  std::vector<int32_t> wholes;
};

// Base 10 and the whole word: "12" gives 12, "1.5" stops at the point and is refused, and
// 3000000000 fits a long long but not an int32. On refusal out is left alone.
bool ReadWhole(const std::string& word, int32_t& out) {
  char* end = nullptr;
  // strtoll sets errno on overflow but never clears it, so an older error would otherwise refuse a
  // good number.
  errno = 0;
  const long long value = std::strtoll(word.c_str(), &end, 10);
  if (word.empty() || *end != '\0' || errno != 0 || value < INT32_MIN || value > INT32_MAX) return false;
  out = static_cast<int32_t>(value);
  return true;
}

// Finite only: no module hands NaN or an infinity over on purpose, and a script is a player's.
bool ReadReal(const std::string& word, float& out) {
  // Unlike ReadWhole, this writes out even when it refuses. "1e99" overflows to infinity and fails
  // the finite test.
  char* end = nullptr;
  out = std::strtof(word.c_str(), &end);
  return !word.empty() && *end == '\0' && std::isfinite(out);
}

bool Parse(const std::string& call, Parsed& out, std::string& error) {
  std::istringstream words(call);
  std::string name;
  words >> name;
  for (const Export& entry : kExports) {
    // Names in the table must differ: the loop runs to its end, so of two equal names the later
    // would win.
    if (name == entry.name) out.what = &entry;
  }
  if (!out.what) {
    error = name.empty() ? "export needs an export's name" : "no export " + name + " in the plug-in's family";
    return false;
  }
  std::vector<std::string> args;
  for (std::string word; words >> word;) args.push_back(word);
  const Shape shape = out.what->shape;
  size_t reals = 0, wholes = 0;
  switch (shape) {
    case Shape::Nothing: case Shape::Int: case Shape::Float: case Shape::Layout: break;
    // Six words make two points and no words make an empty route; four leave a remainder, and
    // SIZE_MAX marks that as a misfit.
    case Shape::Route: reals = args.size() % 3 == 0 ? args.size() : SIZE_MAX; break;
    case Shape::ProjectOnPanel: reals = 2; break;
    case Shape::PhoneMap: reals = 6; wholes = 2; break;
    case Shape::ProjectOnMap: reals = 3; break;
    case Shape::TextOf: case Shape::IntOf: case Shape::NothingOf: wholes = 1; break;
    case Shape::TextOfTwo: case Shape::NothingOfTwo: wholes = 2; break;
  }
  bool fits = reals != SIZE_MAX && args.size() == reals + wholes;
  // Reals come first, then whole numbers: for PhoneMap words 0 to 5 go to reals, 6 and 7 to
  // wholes. A word that fails still leaves its element behind, so out is of use only when Parse
  // returns true.
  for (size_t i = 0; fits && i < args.size(); ++i) {
    if (i < reals) {
      fits = ReadReal(args[i], out.reals.emplace_back());
    } else {
      fits = ReadWhole(args[i], out.wholes.emplace_back());
    }
  }
  if (!fits) {
    error = name + " takes " + Wants(shape);
    return false;
  }
  return true;
}

std::string Number(float value) {
  char text[32];
  // %g keeps six significant digits and drops trailing zeros: 0.25 stays "0.25", 1234567 becomes
  // "1.23457e+06".
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

// Built by appending: GCC 12 misreads a concatenation of literals around a string here.
std::string Quoted(const char* text) {
  // A std::string can't be built from a null pointer, and this keeps null apart from an empty
  // text, which comes out as two quotes.
  if (!text) return "null";
  std::string out(1, '"');
  out.append(text);
  out.push_back('"');
  return out;
}

}  // namespace

bool Check(const std::string& call, std::string& error) {
  Parsed parsed;
  return Parse(call, parsed, error);
}

std::string Call(void* plugin, const std::string& call) {
  Parsed p;
  std::string error;
  // Once Parse has accepted the line, r and w hold exactly the counts their shape needs, so the
  // fixed indexes below stay in range.
  if (!Parse(call, p, error)) return "refused: " + error;
  // A null handle is kept from dlsym, which on glibc would take it as RTLD_DEFAULT and search the
  // whole process.
  void* function = plugin ? dlsym(plugin, p.what->name) : nullptr;
  if (!function) return "not exported by the plug-in";
  const std::vector<float>& r = p.reals;
  const std::vector<int32_t>& w = p.wholes;
  switch (p.what->shape) {
    case Shape::Nothing:
      reinterpret_cast<void (*)()>(function)();
      return "returned";
    case Shape::Int:
      return "answered " + std::to_string(reinterpret_cast<int32_t (*)()>(function)());
    case Shape::Float:
      return "answered " + Number(reinterpret_cast<float (*)()>(function)());
    case Shape::Route:
      // The count is in points, not floats: six numbers are passed as 2. An empty route goes over
      // as null and 0.
      reinterpret_cast<void (*)(const float*, int32_t)>(function)(r.empty() ? nullptr : r.data(),
                                                                  static_cast<int32_t>(r.size() / 3));
      return "returned";
    case Shape::ProjectOnPanel: {
      // These starting values are never reported as outputs: the pair is added to the sentence
      // only when the answer is not zero.
      float sx = -1.0f, sy = -1.0f;
      const int32_t answer = reinterpret_cast<int32_t (*)(float, float, float*, float*)>(function)(r[0], r[1], &sx, &sy);
      return "answered " + std::to_string(answer) + (answer ? " with " + Number(sx) + ", " + Number(sy) : "");
    }
    case Shape::Layout: {
      float bounds[4] = {};
      const int32_t answer = reinterpret_cast<int32_t (*)(float*)>(function)(bounds);
      return "answered " + std::to_string(answer) +
             (answer ? " with " + Number(bounds[0]) + ", " + Number(bounds[1]) + ", " + Number(bounds[2]) + ", " +
                           Number(bounds[3])
                     : "");
    }
    case Shape::PhoneMap: {
      // The pointer is only compared with null, never followed.
      const void* texture = reinterpret_cast<const void* (*)(const float*, int32_t, int32_t)>(function)(r.data(), w[0], w[1]);
      return texture ? "answered a texture" : "answered null";
    }
    case Shape::ProjectOnMap: {
      float uv[2] = {-1.0f, -1.0f};
      const int32_t answer = reinterpret_cast<int32_t (*)(const float*, float*)>(function)(r.data(), uv);
      return "answered " + std::to_string(answer) + (answer ? " with " + Number(uv[0]) + ", " + Number(uv[1]) : "");
    }
    case Shape::TextOf:
      // Quoted copies the text at once, so the export's pointer need only hold until then.
      return "answered " + Quoted(reinterpret_cast<const char* (*)(int32_t)>(function)(w[0]));
    case Shape::IntOf:
      return "answered " + std::to_string(reinterpret_cast<int32_t (*)(int32_t)>(function)(w[0]));
    case Shape::NothingOf:
      reinterpret_cast<void (*)(int32_t)>(function)(w[0]);
      return "returned";
    case Shape::TextOfTwo:
      return "answered " + Quoted(reinterpret_cast<const char* (*)(int32_t, int32_t)>(function)(w[0], w[1]));
    case Shape::NothingOfTwo:
      reinterpret_cast<void (*)(int32_t, int32_t)>(function)(w[0], w[1]);
      return "returned";
  }
  return "refused";
}

}  // namespace sim::SimExports
