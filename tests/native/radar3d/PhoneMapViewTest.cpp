// The phone map through its exports in the simulated game, over our tile set: a view built
// up one tile a call and then answered from the kept picture, what the radar's device is
// asked to draw and how the picture reaches the game's device, chunks, eviction and the
// protected range, a failure at each step, a new size, and the projection export. The
// radar's device, the tile cache and the kept picture are globals, so each test is a game
// process of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/HostTable.h"
#include "radar3d/IsolatedRenderer.h"
#include "radar3d/MapsSetup.h"
#include "radar3d/PhoneMap.h"
#include "radar3d/PhoneMapExports.h"
#include "radar3d/TileCache.h"
#include "render/GameDevice.h"
#include "sim/SimGame.h"
#include "tests/native/GameFixtures.h"

namespace {

namespace IR = radar3d::IsolatedRenderer;
namespace PM = radar3d::PhoneMap;
using radar3d::PhoneMapRequest;
using radar3d::TileCache::Holds;
using render::RenderState;
using render::SamplerState;
using render::StageState;

// Around the simulated player on Grove Way, tilted a little: nine tiles in range (3..5,
// -5..-3), one of which (5_-5) has no texture and stays absent.
const PhoneMapRequest kTown{2495, -1687, 13.5f, 0, 0.3f, 300};
// Close above the middle of tile 3_-3 (one index list, 2968 triangles): that tile alone.
const PhoneMapRequest kOneTile{1792, -1280, 0, 0, 0, 20};

struct MapGame : testsupport::CheckedGame {
  MapGame() {
    std::filesystem::copy(OSTRELLE_TILE_SET, dir / "Ostrelle-radar-tiles", std::filesystem::copy_options::recursive);
    EXPECT_TRUE(radar3d::FindTileFolder());
    EXPECT_TRUE(IR::Ensure(GameDevice::Bind(game.Device().Address())));
  }
  sim::SimRender& Radar() { return sim::SimRender::Of(IR::Current().device); }
  sim::SimRender& GameRender() { return game.Device().Render(); }
  render::Texture* View(const PhoneMapRequest& request, int32_t width = 480, int32_t height = 720) {
    return reinterpret_cast<render::Texture*>(OstrelleRadarPhoneMap(&request, width, height));
  }
  void ForgetCalls() {
    Radar().ClearCalls();
    GameRender().ClearCalls();
  }
  int Scenes() {
    const std::vector<std::string> names = Radar().CallNames();
    return static_cast<int>(std::count(names.begin(), names.end(), "BeginScene"));
  }
  std::vector<const sim::RecordedDraw*> TileDraws() {
    std::vector<const sim::RecordedDraw*> draws;
    for (const sim::RecordedDraw& draw : Radar().Draws()) {
      if (draw.indexed) draws.push_back(&draw);
    }
    return draws;
  }
};

PhoneMapRequest Turned(PhoneMapRequest request, float heading) {
  request.heading = heading;
  return request;
}

uint32_t PhoneMapViewStateAt(const sim::RecordedDraw& draw, RenderState state) {
  return draw.state.renderStates.at(static_cast<uint32_t>(state));
}

// [SECTION] Building up and answering from the kept picture

// Fresh game processes stay where the radar's renderer and capture, built once a run, and its maps
// and route-search threads last as long as the process.
TEST(PhoneMapView, BuildsUpOneTileACallNearestFirstThenAnswersFromTheKeptPicture) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    MapGame g;
    const radar3d::PhoneMapCache& cache = radar3d::PhoneMapCache::Get();
    render::Texture* first = nullptr;
    for (int call = 1; call <= 9; ++call) {
      SCOPED_TRACE("call " + std::to_string(call));
      g.ForgetCalls();
      render::Texture* picture = g.View(kTown);
      ASSERT_NE(picture, nullptr);
      if (call == 1) first = picture;
      EXPECT_EQ(picture, first) << "one texture for one size";
      EXPECT_EQ(g.Scenes(), 1);
      EXPECT_EQ(radar3d::TileCache::Count(), static_cast<size_t>(call)) << "one more tile each call";
      EXPECT_EQ(cache.complete, call == 9);
      EXPECT_TRUE(cache.valid);
      if (call == 1) {
        EXPECT_TRUE(Holds(4, -4)) << "the player's tile first";
      }
    }
    EXPECT_TRUE(Holds(5, -5) && radar3d::TileCache::Get(5, -5) == nullptr) << "absent, but tried";

    // The tenth call: the kept picture, and nothing asked of either device but whether the
    // radar's may still draw.
    g.ForgetCalls();
    EXPECT_EQ(g.View(kTown), first);
    EXPECT_EQ(g.Radar().CallNames(), std::vector<std::string>{"TestCooperativeLevel"});
    EXPECT_TRUE(g.GameRender().Calls().empty());

    // The same view with -0.0 in place of 0.0 is another request, bit for bit.
    g.ForgetCalls();
    EXPECT_EQ(g.View(Turned(kTown, -0.0f)), first);
    EXPECT_EQ(g.Scenes(), 1);
    EXPECT_TRUE(cache.complete) << "its tiles are all there";
    g.ForgetCalls();
    g.View(Turned(kTown, -0.0f));
    EXPECT_EQ(g.Scenes(), 0);

    // Another size of the same view is rendered too.
    g.ForgetCalls();
    EXPECT_NE(g.View(Turned(kTown, -0.0f), 320, 480), nullptr);
    EXPECT_EQ(g.Scenes(), 1);
    EXPECT_TRUE(g.game.Faults().empty()) << g.game.Faults()[0];
    EXPECT_TRUE(g.Radar().Faults().empty()) << g.Radar().Faults()[0];
  });
}

// [SECTION] What the radar's device draws and the picture the game's device gets

TEST(PhoneMapView, DrawsTheGroundAndTilesWithTheViewsCameraAndCopiesThePictureOpaque) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    MapGame g;
    // What the multisampled target holds stands for what was drawn: the recording device
    // moves pixels only by copies. Every pixel different, alphas anything but 255.
    IR::State& radar = IR::Current();
    std::vector<uint32_t> drawn(static_cast<size_t>(radar.captureWidth) * radar.captureHeight);
    for (size_t i = 0; i < drawn.size(); ++i) drawn[i] = static_cast<uint32_t>(i * 2654435761u) & 0x7FFFFFFF;
    sim::SimRender::SetPixels(radar.multisampled.Get(), drawn);
    g.ForgetCalls();
    render::Texture* picture = g.View(kOneTile, 480, 720);
    ASSERT_NE(picture, nullptr);

    const render::SurfaceDesc& desc = picture->levels[0]->desc;
    EXPECT_EQ(picture->levels.size(), 1u);
    EXPECT_EQ(desc.width, 480u);
    EXPECT_EQ(desc.height, 720u);
    EXPECT_EQ(desc.format, render::Format::A8R8G8B8);
    EXPECT_EQ(desc.pool, render::Pool::Managed);
    EXPECT_EQ(picture->device, &g.GameRender()) << "a texture of the game's device";
    const std::vector<uint32_t> copied = sim::SimRender::Pixels(picture->levels[0].get());
    for (uint32_t y = 0; y < 720; y += 7) {
      for (uint32_t x = 0; x < 480; x += 5) {
        ASSERT_EQ(copied[y * 480 + x], drawn[y * radar.captureWidth + x] | 0xFF000000) << x << ", " << y;
      }
    }

    // Cleared to the ground's colour, drawn at the picture's size, resolved and read back,
    // and the capture's viewport put back.
    const std::vector<std::string>& calls = g.Radar().Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "Clear(3, 4289645521, 0)"), calls.end());
    const std::vector<std::string> names = g.Radar().CallNames();
    const auto at = [&names](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
    EXPECT_LT(at("EndScene"), at("StretchRect"));
    EXPECT_LT(at("StretchRect"), at("GetRenderTargetData"));
    EXPECT_EQ(g.Radar().State().viewport.width, radar.captureWidth);
    EXPECT_EQ(g.Radar().State().viewport.height, radar.captureHeight);
    EXPECT_FALSE(g.Radar().inScene);

    // The ground: 24 strips under the view's centre, half size tan 30 x 20 + 64.
    const std::vector<sim::RecordedDraw>& draws = g.Radar().Draws();
    ASSERT_GE(draws.size(), 24u);
    const float* firstVertex = reinterpret_cast<const float*>(draws[0].vertices.data());
    const float half = std::tan(3.14159265f / 6) * 20 + 64;
    EXPECT_NEAR(firstVertex[0], kOneTile.x - half, 1e-2);
    EXPECT_NEAR(firstVertex[1], kOneTile.y - half, 1e-2);

    // The tiles: the single list in one draw, with the view's camera and the map's states.
    const std::vector<const sim::RecordedDraw*> tiles = g.TileDraws();
    ASSERT_EQ(tiles.size(), 1u);
    const sim::RecordedDraw& tile = *tiles[0];
    EXPECT_EQ(tile.count, 2968u);
    EXPECT_EQ(tile.vertexCount, radar3d::TileCache::Get(3, -3)->vertexCount);
    EXPECT_EQ(tile.stride, 24u);
    EXPECT_EQ(tile.state.textures[0], radar3d::TileCache::Get(3, -3)->texture.Get());
    EXPECT_EQ(tile.state.viewport.width, 480u);
    EXPECT_EQ(tile.state.viewport.height, 720u);
    const radar3d::PhoneMapCache& cache = radar3d::PhoneMapCache::Get();
    const PM::Camera camera = PM::MakeCamera(kOneTile, 480.0f / 720);
    EXPECT_EQ(std::memcmp(&tile.state.transforms.at(256), &camera.view, sizeof camera.view), 0) << "WORLD";
    EXPECT_EQ(std::memcmp(&tile.state.transforms.at(3), &camera.projection, sizeof camera.view), 0);
    EXPECT_EQ(tile.state.transforms.at(2).m[0][0], 1.0f) << "VIEW the identity";
    EXPECT_EQ(std::memcmp(&cache.view, &camera.view, sizeof camera.view), 0) << "kept for the projection";
    EXPECT_EQ(PhoneMapViewStateAt(tile, RenderState::TextureFactor), 0xFFFFFFFFu);
    EXPECT_EQ(PhoneMapViewStateAt(tile, RenderState::Lighting), 0u);
    EXPECT_EQ(PhoneMapViewStateAt(tile, RenderState::FogEnable), 0u);
    EXPECT_EQ(PhoneMapViewStateAt(tile, RenderState::ZEnable), 1u);
    EXPECT_EQ(PhoneMapViewStateAt(tile, RenderState::ZFunc), render::Compare::LessEqual);
    EXPECT_EQ(PhoneMapViewStateAt(tile, RenderState::ZWriteEnable), 1u);
    EXPECT_EQ(PhoneMapViewStateAt(tile, RenderState::CullMode), render::Cull::None);
    EXPECT_EQ(PhoneMapViewStateAt(tile, RenderState::AlphaBlendEnable), 0u);
    EXPECT_EQ(PhoneMapViewStateAt(tile, RenderState::ColorWriteEnable), 0xFu);
    const auto sampler = [&tile](SamplerState state) {
      return tile.state.samplerStates.at({0, static_cast<uint32_t>(state)});
    };
    EXPECT_EQ(sampler(SamplerState::AddressU), render::Address::Clamp);
    EXPECT_EQ(sampler(SamplerState::AddressV), render::Address::Clamp);
    EXPECT_EQ(sampler(SamplerState::MinFilter), render::Filter::Anisotropic);
    EXPECT_EQ(sampler(SamplerState::MaxAnisotropy), 16u);
    EXPECT_EQ(sampler(SamplerState::MagFilter), render::Filter::Linear);
    EXPECT_EQ(sampler(SamplerState::MipFilter), render::Filter::None);
    EXPECT_EQ(tile.state.stageStates.at({0, static_cast<uint32_t>(StageState::AlphaArg1)}), render::StageArg::TFactor);
    EXPECT_EQ(tile.state.stageStates.at({1, static_cast<uint32_t>(StageState::ColorOp)}),
              render::StageOp::BlendFactorAlpha);
    EXPECT_EQ(g.Radar().State().stageStates.at({1, static_cast<uint32_t>(StageState::ColorOp)}),
              render::StageOp::Disable)
        << "stage one off afterwards";
    EXPECT_TRUE(g.game.Faults().empty()) << g.game.Faults()[0];
    EXPECT_TRUE(g.Radar().Faults().empty()) << g.Radar().Faults()[0];
    EXPECT_TRUE(g.GameRender().Faults().empty()) << g.GameRender().Faults()[0];
  });
}

TEST(PhoneMapView, AnAdapterWithoutAnisotropySamplesLinearly) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    sim::AdapterScope adapter;
    adapter->caps.anisotropicMinFilter = false;
    MapGame g;
    ASSERT_NE(g.View(kOneTile), nullptr);
    const std::vector<const sim::RecordedDraw*> tiles = g.TileDraws();
    ASSERT_EQ(tiles.size(), 1u);
    const auto& samplers = tiles[0]->state.samplerStates;
    EXPECT_EQ(samplers.at({0, static_cast<uint32_t>(SamplerState::MinFilter)}), render::Filter::Linear);
    EXPECT_EQ(samplers.at({0, static_cast<uint32_t>(SamplerState::MaxAnisotropy)}), 1u);
  });
}

TEST(PhoneMapView, DrawsAGroupInChunksTheDeviceTakes) {
  for (const uint32_t most : {100u, 0u}) {
    SCOPED_TRACE(most);
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([most] {
      sim::AdapterScope adapter;
      adapter->caps.maxPrimitiveCount = most;
      MapGame g;
      ASSERT_NE(g.View(kOneTile), nullptr);
      const std::vector<const sim::RecordedDraw*> chunks = g.TileDraws();
      // 2968 triangles: 29 of 100 and one of 68; or all at once when the caps do not say.
      ASSERT_EQ(chunks.size(), most ? 30u : 1u);
      for (size_t i = 0; i < chunks.size(); ++i) {
        EXPECT_EQ(chunks[i]->startIndex, 300 * i);
        EXPECT_EQ(chunks[i]->count, most == 0 ? 2968u : i + 1 < chunks.size() ? 100u : 68u);
      }
    });
  }
}

TEST(PhoneMapView, SkipsGroupsOutsideTheView) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    MapGame g;
    // Straight down, close over the player's tile: its ground and the few buildings below.
    const PhoneMapRequest close{2300, -1800, 0, 0, 0, 60};
    ASSERT_NE(g.View(close), nullptr);
    ASSERT_TRUE(radar3d::PhoneMapCache::Get().complete);
    const radar3d::TileMesh* tile = radar3d::TileCache::Get(4, -4);
    ASSERT_NE(tile, nullptr);
    const PM::Camera camera = PM::MakeCamera(close, 480.0f / 720);
    size_t inView = 0;
    for (const radar3d::TileGroup& group : tile->groups) {
      inView += radar3d::MapCamera::BoxInView(group.bounds, camera.view, camera.frustum);
    }
    EXPECT_LT(inView, tile->groups.size() / 2) << "most of the tile's buildings lie outside";
    EXPECT_GE(inView, 1u);
    EXPECT_EQ(g.TileDraws().size(), inView);
  });
}

// [SECTION] Eviction and the protected range

TEST(PhoneMapView, ItsTilesAreKeptFromTheCapturesEvictionForTwoSeconds) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    MapGame g;
    ASSERT_NE(g.View(kOneTile), nullptr);  // range 3..3, -3..-3: protected 2..4, -4..-2
    const std::pair<int32_t, int32_t> within[] = {{2, -4}, {4, -2}}, beyond[] = {{1, -3}, {5, -3}, {3, -5}, {3, -1}};
    for (const auto& [x, y] : within) radar3d::TileCache::Get(x, y);
    for (const auto& [x, y] : beyond) radar3d::TileCache::Get(x, y);
    // The capture evicts whatever lies outside its own range, far from here.
    g.game.Clock().AdvanceClock(1999);
    radar3d::TileCache::Evict(40, 41, 40, 41);
    EXPECT_TRUE(Holds(3, -3));
    for (const auto& [x, y] : within) EXPECT_TRUE(Holds(x, y)) << x << ", " << y << " is within a tile of the view";
    for (const auto& [x, y] : beyond) EXPECT_FALSE(Holds(x, y)) << x << ", " << y;
    g.game.Clock().AdvanceClock(1);
    radar3d::TileCache::Evict(40, 41, 40, 41);
    EXPECT_EQ(radar3d::TileCache::Count(), 0u) << "2000 ms after the view's render";
  });
}

struct PhoneMapViewEvictionCase {
  const char* name;
  int32_t x, y, dx, dy;  // absent entries in a line away from the town: from x, y in steps
  int heldBefore;
  radar3d::TileRange capture;
  size_t heldAfter;
};

const PhoneMapViewEvictionCase kPhoneMapViewEvictionCases[] = {
    {"96 and the view's own make 97: all but the view's go", 100, 0, 1, 0, 96, {}, 1},
    {"95 and the view's own: below 97, all stay", 100, 0, 1, 0, 95, {}, 96},
    // Eleven keys of the capture's range and one beyond it: 12, and the view's tile.
    {"what the capture draws east stays", 100, 0, 1, 0, 96, {100, 110, 0, 0}, 13},
    {"what the capture draws west stays", -100, 0, -1, 0, 96, {-110, -100, 0, 0}, 13},
    {"what the capture draws north stays", 3, 10, 0, 1, 96, {3, 3, 10, 20}, 13},
    {"what the capture draws south stays", 3, -110, 0, -1, 96, {3, 3, -120, -110}, 13},
};

class PhoneMapEviction : public ::testing::TestWithParam<PhoneMapViewEvictionCase> {};

TEST_P(PhoneMapEviction, From97TilesKeepsTheViewAndTheCapturesRange) {
  const PhoneMapViewEvictionCase c = GetParam();
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([c] {
    MapGame g;
    for (int i = 0; i < c.heldBefore; ++i) radar3d::TileCache::Get(c.x + i * c.dx, c.y + i * c.dy);
    radar3d::TileCache::SetCaptureRange(c.capture);
    ASSERT_NE(g.View(kOneTile), nullptr);
    EXPECT_EQ(radar3d::TileCache::Count(), c.heldAfter);
    EXPECT_TRUE(Holds(3, -3));
  });
}

INSTANTIATE_TEST_SUITE_P(Eviction, PhoneMapEviction, ::testing::ValuesIn(kPhoneMapViewEvictionCases),
                         testsupport::RowName<PhoneMapViewEvictionCase>);

// [SECTION] Failures

// After a good picture of one view, a call for another fails at one step: null, the scene
// closed, the capture's viewport back, the kept picture and its camera untouched; the same
// call succeeds once the step does.
struct PhoneMapViewFailureCase {
  const char* name;
  std::function<void(MapGame&)> fail;
  bool newSize;  // the failing call asks for another size
};

const PhoneMapViewFailureCase kFailureCases[] = {
    {"no game device", [](MapGame& g) { g.game.Poke32(HostAddress::D3DDevicePtr, 0); }, false},
    {"no radar device", [](MapGame&) { IR::Release(); }, false},
    {"the radar device lost", [](MapGame& g) { g.Radar().SetCooperativeLevel(render::DeviceState::Lost); }, false},
    {"the texture cannot be made", [](MapGame& g) { g.GameRender().FailCreations(); }, true},
    {"BeginScene", [](MapGame& g) { g.Radar().FailNextCall("BeginScene"); }, false},
    {"EndScene", [](MapGame& g) { g.Radar().FailNextCall("EndScene"); }, false},
    {"the resolve", [](MapGame& g) { g.Radar().FailNextCall("StretchRect"); }, false},
    {"the read-back", [](MapGame& g) { g.Radar().FailNextCall("GetRenderTargetData"); }, false},
    {"the read-back surface's lock", [](MapGame& g) { g.Radar().FailLocks(); }, false},
    {"the texture's lock", [](MapGame& g) { g.GameRender().FailLocks(); }, false},
};

class PhoneMapFailure : public ::testing::TestWithParam<PhoneMapViewFailureCase> {};

TEST_P(PhoneMapFailure, GivesNullAndKeepsTheLastPicture) {
  const PhoneMapViewFailureCase c = GetParam();
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([c] {
    MapGame g;
    render::Texture* good = g.View(kOneTile);
    ASSERT_NE(good, nullptr);
    const PhoneMapRequest other = Turned(kOneTile, 0.5f);
    const int32_t height = c.newSize ? 640 : 720;
    c.fail(g);
    EXPECT_EQ(g.View(other, 480, height), nullptr);
    const radar3d::PhoneMapCache& cache = radar3d::PhoneMapCache::Get();
    EXPECT_EQ(std::memcmp(&cache.request, &kOneTile, sizeof kOneTile), 0) << "the camera of the last picture";
    EXPECT_EQ(cache.valid, !c.newSize) << "a new texture holds no picture yet";
    float uv[2];
    const float point[3] = {kOneTile.x, kOneTile.y, kOneTile.z};
    EXPECT_EQ(OstrelleRadarPhoneMapProject(point, uv), c.newSize ? 0 : 1);
    if (IR::Current().device.native) {
      EXPECT_FALSE(g.Radar().inScene);
      EXPECT_EQ(g.Radar().State().viewport.width, IR::Current().captureWidth) << "the capture's viewport back";
      EXPECT_EQ(g.Radar().State().viewport.height, IR::Current().captureHeight);
      EXPECT_FALSE(IR::Current().readBack.Get()->locked);
    }
    EXPECT_FALSE(good->levels[0]->locked);
    EXPECT_TRUE(g.GameRender().Faults().empty()) << g.GameRender().Faults()[0];

    // Once the step works again (the game's device back, ours made again), the call succeeds.
    g.game.Poke32(HostAddress::D3DDevicePtr, g.game.Device().Address());
    ASSERT_TRUE(IR::Ensure(GameDevice::Bind(g.game.Device().Address())));
    EXPECT_NE(g.View(other, 480, height), nullptr);
  });
}

INSTANTIATE_TEST_SUITE_P(Steps, PhoneMapFailure, ::testing::ValuesIn(kFailureCases),
                         testsupport::RowName<PhoneMapViewFailureCase>);

TEST(PhoneMapView, RefusesWhatItCannotDrawWithoutTouchingAnything) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    MapGame g;
    g.ForgetCalls();
    EXPECT_EQ(OstrelleRadarPhoneMap(nullptr, 480, 720), nullptr);
    const std::pair<int32_t, int32_t> sizes[] = {{-480, 720}, {480, -720}, {-1, -1}, {4096, 32}, {15, 480}};
    for (const auto& [width, height] : sizes) EXPECT_EQ(g.View(kTown, width, height), nullptr) << width << height;
    PhoneMapRequest wild = kTown;
    wild.distance = std::nanf("");
    EXPECT_EQ(g.View(wild), nullptr);
    EXPECT_EQ(radar3d::TileCache::Count(), 0u);
    EXPECT_FALSE(radar3d::PhoneMapCache::Get().texture);
    EXPECT_EQ(g.Scenes(), 0);
    EXPECT_TRUE(g.GameRender().Calls().empty());
  });
}

TEST(PhoneMapView, ANewSizeReleasesTheOldTexture) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    MapGame g;
    render::Texture* tall = g.View(kOneTile, 480, 720);
    ASSERT_NE(tall, nullptr);
    EXPECT_EQ(g.View(kOneTile, 480, 720), tall);
    EXPECT_EQ(g.GameRender().LiveObjects(sim::RenderKind::Texture), 1);
    render::Texture* wide = g.View(kOneTile, 2048, 1024);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(tall->references, 0) << "released";
    EXPECT_EQ(wide->levels[0]->desc.width, 1024u);
    EXPECT_EQ(wide->levels[0]->desc.height, 512u);
    EXPECT_EQ(g.GameRender().LiveObjects(sim::RenderKind::Texture), 1);
    EXPECT_TRUE(g.GameRender().Faults().empty()) << g.GameRender().Faults()[0];
  });
}

// [SECTION] The projection export

TEST(PhoneMapProjection, PlacesPointsOnTheLastPictureOnly) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    MapGame g;
    float uv[2] = {-9, -9};
    const float centre[3] = {kTown.x, kTown.y, kTown.z};
    EXPECT_EQ(OstrelleRadarPhoneMapProject(centre, uv), 0) << "before any picture";
    EXPECT_EQ(uv[0], -9);

    ASSERT_NE(g.View(kTown), nullptr);
    EXPECT_EQ(OstrelleRadarPhoneMapProject(nullptr, uv), 0);
    EXPECT_EQ(OstrelleRadarPhoneMapProject(centre, nullptr), 0);
    ASSERT_EQ(OstrelleRadarPhoneMapProject(centre, uv), 1);
    EXPECT_NEAR(uv[0], 0.5f, 1e-5);
    EXPECT_NEAR(uv[1], 0.5f, 1e-5);
    const float farEast[3] = {kTown.x + 2000, kTown.y, kTown.z};
    ASSERT_EQ(OstrelleRadarPhoneMapProject(farEast, uv), 1);
    EXPECT_GT(uv[0], 1.0f) << "not clamped";

    // The camera is the last picture's: a view turned a quarter puts east at the bottom.
    ASSERT_NE(g.View(Turned(kTown, 3.14159265f / 2)), nullptr);
    const float east[3] = {kTown.x + 50, kTown.y, kTown.z};
    ASSERT_EQ(OstrelleRadarPhoneMapProject(east, uv), 1);
    EXPECT_NEAR(uv[0], 0.5f, 1e-3);
    EXPECT_GT(uv[1], 0.5f);
  });
}

}  // namespace
