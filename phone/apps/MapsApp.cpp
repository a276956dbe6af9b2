// Index
//   [SECTION] The provider
//   [SECTION] Pages without a map
//   [SECTION] The screen
#include "phone/apps/MapsApp.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "data/PhoneSettings.h"
#include "host/GameState.h"
#include "host/HostMemory.h"
#include "host/Platform.h"
#include "phone/kit/Palette.h"
#include "phone/kit/PhoneCanvas.h"
#include "phone/kit/PhoneDraw.h"
#include "phone/kit/PhoneUi.h"
#include "phone/kit/SpriteCache.h"
#include "phone/kit/SpriteSlots.h"
#include "phone/shell/PhoneHud.h"
#include "phone/shell/PhoneShell.h"
#include "phone/shell/PhoneState.h"
#include "phone/shell/ShellGlobals.h"
#include "radar3d/MapsSetup.h"
#include "radar3d/PhoneMapExports.h"
#include "render/GameDevice.h"

namespace MapsApp {
namespace {

using Palette::kWhite;
using Palette::kBlack;
using Palette::kButtonGrey;
constexpr uint32_t kButtonOn = 0xFF2F5E9E;
constexpr uint8_t kCentre = 0;
constexpr float kMapTop = 64.0f;
constexpr float kMapBottom = 432.0f;
constexpr float kMinDistance = 40.0f;
constexpr float kMaxDistance = 1800.0f;
constexpr float kButtonZoom = 1.5f;
// The map's 368 points of height span the picture's 60-degree view.
constexpr float kHalfFieldOfView = 0.5236f;
// One wheel step (44 points) zooms by e^0.18.
constexpr float kWheelZoom = 0.18f;
constexpr float kTiltRate = 8.0f;  // of the remaining way, per second
// The request's tilt stays short of the radar's 1.1 limit.
constexpr float kTiltScale = 0.95f;
constexpr uint64_t kLoadingMs = 3000;
constexpr float kArrowHalf = 11.0f;

using MapFunction = IDirect3DTexture9* (*)(const radar3d::PhoneMapRequest*, int32_t, int32_t);
using ProjectFunction = int32_t (*)(const float*, float*);

// The provider, kept for the run once found. The map texture is the provider's and dies at
// a new size or a reset of the device: it is never kept from one frame to the next. Only
// the last request and size are kept, so that a frame that must not render (a transition,
// a picture) asks again with them and gets the provider's kept picture back unrendered.
struct Provider {
  MapFunction map = nullptr;
  ProjectFunction project = nullptr;
  bool found = false;
};
Provider g_provider;
radar3d::PhoneMapRequest g_lastRequest{};
int32_t g_lastWidth = 0, g_lastHeight = 0;
bool g_asked = false;
uint64_t g_waitingSince = 0;

// A tile folder beside the game, looked for once: it does not come or go while the game runs.
enum class Tiles { Unknown, Present, Absent };
Tiles g_tiles = Tiles::Unknown;

TextStyle Style(float size, uint32_t colour, uint16_t edge) {
  return TextStyle{.size = size, .colour = colour, .align = kCentre, .edge = edge};
}

// [SECTION] The provider

void FindProvider() {
  if (g_provider.found) return;
  if (void* map = Platform::FindModuleExport("ostrelle-radar.asi", "OstrelleRadarPhoneMap")) {
    g_provider.map = reinterpret_cast<MapFunction>(map);
    g_provider.project = reinterpret_cast<ProjectFunction>(
        Platform::FindModuleExport("ostrelle-radar.asi", "OstrelleRadarPhoneMapProject"));
    g_provider.found = true;
  } else if (radar3d::MapAvailable()) {
    g_provider.map = OstrelleRadarPhoneMap;
    g_provider.project = OstrelleRadarPhoneMapProject;
    g_provider.found = true;
  }
}

// [SECTION] Pages without a map

// The map may still come: Maps is on, the radar's tiles lie beside the game and the maps
// thread has not ended its set-up yet.
bool MapMayCome() {
  if (!PhoneSettings::Get().maps || radar3d::SetupFinished()) return false;
  if (g_tiles == Tiles::Unknown) {
    const std::string& folder = GameFolder();
    g_tiles = Platform::FolderExists(folder + "Ostrelle-radar-tiles") ||
                      Platform::FolderExists(folder + "holtmere-radar3d-tiles")
                  ? Tiles::Present
                  : Tiles::Absent;
  }
  return g_tiles == Tiles::Present;
}

void NoProviderPage() {
  PhoneUi::Wallpaper(0xFF6E6E6E);
  PhoneCanvas::FillRect(0, 0, 320, 480, 0x96000000);
  if (MapMayCome()) {
    PhoneCanvas::Text(160, 190, "Loading the map...", Style(18, kWhite, 1));
  } else {
    PhoneCanvas::Text(160, 190, "Maps Unavailable", Style(18, kWhite, 1));
    PhoneCanvas::Text(160, 216, "No map data could be loaded.", Style(15, Shell().theme.grey, 0));
  }
  PhoneCanvas::FlushText();
  PhoneUi::StatusBar();
  PhoneUi::NavBar("Maps", nullptr, nullptr);
}

// [SECTION] The screen

struct Cj {
  bool known = false;
  float x = 0, y = 0, z = 0;
  float heading = 0;
};

Cj FindCj() {
  Cj cj;
  const HostAddr matrix = HostMem::EntityMatrix(Host::PlayerPed());
  if (!matrix) return cj;
  cj.x = HostMem::ReadFloat(matrix + HostOffset::MatrixPosX);
  cj.y = HostMem::ReadFloat(matrix + HostOffset::MatrixPosY);
  cj.z = HostMem::ReadFloat(matrix + HostOffset::MatrixPosZ);
  const float fx = HostMem::ReadFloat(matrix + HostOffset::MatrixForwardX);
  const float fy = HostMem::ReadFloat(matrix + HostOffset::MatrixForwardY);
  cj.known = IsFiniteFloat(cj.x) && IsFiniteFloat(cj.y) && IsFiniteFloat(cj.z) &&
             IsFiniteFloat(fx) && IsFiniteFloat(fy);
  cj.heading = std::atan2(-fx, fy);
  return cj;
}

void Input() {
  const float m = 2.0f * g_mapView.mapDistance * std::tan(kHalfFieldOfView) / (kMapBottom - kMapTop);
  const float pointerY = PhoneCanvas::PointerY();
  if (PhoneCanvas::IsDragging() && pointerY > kMapTop && pointerY < kMapBottom) {
    g_mapView.mapFollow = false;
    const float c = std::cos(g_mapView.mapHeading), s = std::sin(g_mapView.mapHeading);
    const float dx = PhoneCanvas::ScrollX() * m, dy = PhoneCanvas::ScrollY() * m;
    g_mapView.mapCentre[0] += dy * s + dx * c;
    g_mapView.mapCentre[1] += dx * s - dy * c;
  } else if (!PhoneCanvas::IsDragging() && PhoneCanvas::ScrollY() != 0.0f) {
    const float zoom = std::exp(PhoneCanvas::ScrollY() / PhoneCanvas::kWheelStep * kWheelZoom);
    g_mapView.mapDistance = std::clamp(g_mapView.mapDistance * zoom, kMinDistance, kMaxDistance);
  }
}

// The map picture of this frame, or null. Rendered only when the screen is really shown and
// no transition runs; otherwise the last request is asked for again.
render::Texture* MapTexture(bool mayRender, int32_t width, int32_t height) {
  if (mayRender) {
    g_lastRequest = {g_mapView.mapCentre[0], g_mapView.mapCentre[1], g_mapView.mapCentre[2], g_mapView.mapHeading, g_mapView.mapTilt * kTiltScale,
                     g_mapView.mapDistance};
    g_lastWidth = width;
    g_lastHeight = height;
    g_asked = true;
  } else if (!g_asked) {
    return nullptr;
  }
  // In the DLL the seam's texture is Direct3D's own (render/Render_d3d9.cpp).
  return reinterpret_cast<render::Texture*>(g_provider.map(&g_lastRequest, g_lastWidth, g_lastHeight));
}

void Arrow(const Cj& cj, float mapX, float mapY, float mapW, float mapH, float mapHeading) {
  if (!g_provider.project) return;
  const float xyz[3] = {cj.x, cj.y, cj.z};
  float uv[2] = {};
  if (g_provider.project(xyz, uv) != 1 || !(uv[0] > 0 && uv[0] < 1 && uv[1] > 0 && uv[1] < 1)) return;
  const float px = mapX + mapW * uv[0], py = mapY + mapH * uv[1];
  const float h = kArrowHalf * PhoneCanvas::Scale();
  const float a = -(cj.heading - mapHeading);
  const float ca = std::cos(a), sa = std::sin(a);
  const auto cornerX = [&](float x, float y) { return px + x * ca - y * sa; };
  const auto cornerY = [&](float x, float y) { return py + x * sa + y * ca; };
  HostAddr picture = SpriteSlots::FindTexture(g_phone.hudSlot, "radar_centre");
  if (!picture) picture = SpriteCache::Get("white");
  PhoneDraw::TexturedQuad(picture, cornerX(-h, h), cornerY(-h, h), cornerX(h, h), cornerY(h, h), cornerX(-h, -h),
                          cornerY(-h, -h), cornerX(h, -h), cornerY(h, -h), kWhite);
}

void BottomBar() {
  const ThemeColours& theme = Shell().theme;
  PhoneCanvas::FillRect(0, kMapBottom, 320, 48, theme.panelDark);
  PhoneCanvas::FillRect(0, kMapBottom, 320, 1.5f, kBlack);
  if (PhoneUi::PushButton(4, 437, 72, 38, g_mapView.mapFollow ? kButtonOn : kButtonGrey, "Me", 16)) g_mapView.mapFollow = true;
  if (PhoneUi::PushButton(84, 437, 72, 38, kButtonGrey, "-", 22)) {
    g_mapView.mapDistance = std::min(g_mapView.mapDistance * kButtonZoom, kMaxDistance);
  }
  if (PhoneUi::PushButton(164, 437, 72, 38, kButtonGrey, "+", 22)) {
    g_mapView.mapDistance = std::max(g_mapView.mapDistance / kButtonZoom, kMinDistance);
  }
  if (PhoneUi::PushButton(244, 437, 72, 38, g_mapView.mapTilted ? kButtonOn : kButtonGrey, g_mapView.mapTilted ? "3D" : "2D", 16)) {
    g_mapView.mapTilted = !g_mapView.mapTilted;
  }
}

}  // namespace

void Screen() {
  PhoneState& p = g_phone;
  PhoneCanvas::FillRect(0, 0, 320, 480, 0xFFAECBD1);
  const Cj cj = FindCj();
  if (!g_mapView.mapViewReady && cj.known) {
    g_mapView.mapCentre[0] = cj.x;
    g_mapView.mapCentre[1] = cj.y;
    g_mapView.mapCentre[2] = cj.z;
    g_mapView.mapViewReady = true;
  }
  FindProvider();
  if (!g_provider.found) {
    NoProviderPage();
    return;
  }
  const bool picture = Shell().pictureOnly;
  if (!picture) Input();
  if (g_mapView.mapFollow && cj.known) {
    g_mapView.mapCentre[0] = cj.x;
    g_mapView.mapCentre[1] = cj.y;
    g_mapView.mapCentre[2] = cj.z;
  }
  g_mapView.mapTilt += ((g_mapView.mapTilted ? 1.0f : 0.0f) - g_mapView.mapTilt) * std::min(p.frameDelta * kTiltRate, 1.0f);

  const float x0 = PhoneCanvas::ToScreenX(0), y0 = PhoneCanvas::ToScreenY(kMapTop);
  const float x1 = PhoneCanvas::ToScreenX(320), y1 = PhoneCanvas::ToScreenY(kMapBottom);
  const bool mayRender = !picture && !PhoneShell::TransitionRunning();
  render::Texture* texture =
      MapTexture(mayRender, static_cast<int32_t>(x1 - x0), static_cast<int32_t>(y1 - y0));
  if (texture) {
    g_waitingSince = 0;
    if (const HostWord device = Host::GameDevice()) {
      PhoneHud::DrawTextureQuad(GameDevice::Bind(device), texture, x0, y0, x1, y1);
    }
    if (cj.known) Arrow(cj, x0, y0, x1 - x0, y1 - y0, g_mapView.mapHeading);
  } else {
    const uint64_t now = Platform::TickCount64();
    if (g_waitingSince == 0) g_waitingSince = now;
    PhoneCanvas::Text(160, 238, now - g_waitingSince > kLoadingMs ? "Maps Unavailable" : "Loading the map...",
                      Style(16, kWhite, 1));
  }
  BottomBar();
  PhoneCanvas::FlushText();
  PhoneUi::StatusBar();
  PhoneUi::NavBar("Maps", nullptr, nullptr);
}

}  // namespace MapsApp

MapViewState g_mapView;

void MapsApp::ResetState() {
  g_mapView = MapViewState{};
  MapsApp::g_provider = MapsApp::Provider{};
  MapsApp::g_lastRequest = {};
  MapsApp::g_lastWidth = MapsApp::g_lastHeight = 0;
  MapsApp::g_asked = false;
  MapsApp::g_waitingSince = 0;
  MapsApp::g_tiles = MapsApp::Tiles::Unknown;
}
