/*
 * Plays a radar module inside a simulated process, answering map requests with generated pictures.
 * Load resets one shared state, ties it to a game and registers up to two exports by name, so it
 * must come before the other functions. The map export notes the request, paints a texture it
 * keeps, and hands that texture out again while request and size are unchanged. The projection
 * export works from the view of the last painted picture, so it refuses until a map call has
 * succeeded.
 */
#include "sim/SimRadarPlugin.h"

#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "render/Render.h"
#include "sim/SimGame.h"
#include "sim/SimMapPicture.h"
#include "sim/SimRender.h"

// The export's own types, declared as its header declares them: a module calls the export
// through a pointer of exactly that type, and a call through another type is undefined.
struct IDirect3DTexture9;
namespace radar3d {
struct PhoneMapRequest;
}

namespace sim::SimRadarPlugin {
namespace {

constexpr const char* kModule = "ostrelle-radar.asi";

struct State {
  SimGame* game = nullptr;
  std::vector<Request> requests;
  bool keepRecords = true;
  bool answersNull = false;
  uint64_t readyAt = 0;  // the game clock's tick its set-up ends at
  int renders = 0;
  render::Com<render::Texture> texture;
  uint32_t width = 0, height = 0;
  float last[6] = {};
  bool hasPicture = false;
};
State g_state;

// The texture the export hands out: the radar's own, under the type other modules know it by.
IDirect3DTexture9* KeptPicture(const State& s) { return reinterpret_cast<IDirect3DTexture9*>(s.texture.Get()); }

IDirect3DTexture9* PhoneMap(const radar3d::PhoneMapRequest* given, int32_t width, int32_t height) {
  State& s = g_state;
  // The request crosses modules as six floats.
  const auto* request = reinterpret_cast<const float*>(given);
  if (!request || !s.game) return nullptr;
  // Noted ahead of the refusals below, so a call answered with null during set-up is listed too.
  if (s.keepRecords) {
    s.requests.push_back({request[0], request[1], request[2], request[3], request[4], request[5], width, height});
  }
  if (s.answersNull || s.game->Clock().Ticks() < s.readyAt || width < 16 || height < 16) return nullptr;
  render::Device device;
  device.native = render::NativeFromHost(s.game->Device().Address());
  if (!device.native) return nullptr;
  const auto w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
  // A new size needs a new texture, and clearing hasPicture stops the comparison below from
  // handing it out unpainted.
  if (!s.texture || s.width != w || s.height != h) {
    s.texture.Reset(render::CreateTexture(device, w, h, 1, render::Usage::None, render::Format::A8R8G8B8,
                                          render::Pool::Managed));
    s.width = w;
    s.height = h;
    s.hasPicture = false;
    if (!s.texture) return nullptr;
  }
  // Compares the bytes of all six floats, so a changed heading repaints although MapPicture is not
  // given it.
  if (s.hasPicture && std::memcmp(s.last, request, sizeof s.last) == 0) return KeptPicture(s);
  const std::vector<uint32_t> pixels = MapPicture(request[0], request[1], request[5], w, h);
  render::LockedRect locked;
  if (!render::LockRawLevel(s.texture.Get(), 0, 0, locked)) return nullptr;
  // Copied by row because the pitch can exceed the row: 100 pixels take 400 bytes, the pitch is
  // 448.
  for (uint32_t row = 0; row < h; ++row) std::memcpy(locked.bits + row * locked.pitch, &pixels[row * w], w * 4);
  render::UnlockLevel(s.texture.Get(), 0);
  std::memcpy(s.last, request, sizeof s.last);
  s.hasPicture = true;
  ++s.renders;
  return KeptPicture(s);
}

int32_t PhoneMapProject(const float* xyz, float* uv) {
  const State& s = g_state;
  if (!xyz || !uv || !s.hasPicture) return 0;
  // At distance 100 and height 200 this gives about 0.577 units per pixel.
  const float unitsPerPixel = 2.0f * s.last[5] * std::tan(0.5236f) / static_cast<float>(s.height);
  uv[0] = 0.5f + (xyz[0] - s.last[0]) / (unitsPerPixel * static_cast<float>(s.width));
  // Subtracted because v grows downward while world y grows towards the top.
  uv[1] = 0.5f - (xyz[1] - s.last[1]) / (unitsPerPixel * static_cast<float>(s.height));
  return 1;
}

}  // namespace

void Load(SimGame& game, Exports exports, uint32_t setupMs) {
  // Also puts KeepRecords and SetAnswersNull back to their defaults, so call those after Load.
  g_state = {};
  g_state.game = &game;
  g_state.readyAt = game.Clock().Ticks() + setupMs;
  std::map<std::string, void*> table;
  if (exports != Exports::None) table["OstrelleRadarPhoneMap"] = reinterpret_cast<void*>(&PhoneMap);
  if (exports == Exports::Both) table["OstrelleRadarPhoneMapProject"] = reinterpret_cast<void*>(&PhoneMapProject);
  game.Process().LoadModule(kModule, table);
}

std::vector<Request> Requests() { return g_state.requests; }

void KeepRecords(bool keep) { g_state.keepRecords = keep; }

void SetAnswersNull(bool answersNull) { g_state.answersNull = answersNull; }

int Renders() { return g_state.renders; }

}  // namespace sim::SimRadarPlugin
