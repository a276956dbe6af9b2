// The model preview's off-screen render on the recording device: the tap table and the
// matrices, the draw plan (two passes, chunks of 30000 vertices, a failed draw that does
// not stop the rest), the outline pass, the device's state given back on every way out
// with each call failing in turn, and the device objects made again after a release.
//
// Index
//   [SECTION] Taps and matrices
//   [SECTION] The draw plan
//   [SECTION] The device's state and failures
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "sim/SimRender.h"
#include "tests/native/TestSupport.h"
#include "trainer/preview/PreviewRenderer.h"

using sim::SimRender;

namespace PreviewRendererTests {
namespace {

using preview::PreviewBatch, preview::PreviewVertex;

// [SECTION] Taps and matrices

TEST(PreviewRenderer, TapTableRoundsOffsetsToWholePixels) {
  float taps[PreviewRenderer::kTaps][4];
  PreviewRenderer::TapTable(taps);
  struct Case {
    const char* name;
    int index;
    float x, y, z;
  };
  const float w0 = 1 + 0.3f * -0.55f;           // direction 0: cos 1, sin 0
  const float w4 = 1 + 0.3f * -0.83f;           // direction 4: straight up in texture rows
  const Case cases[] = {
      {"first step right", 0, 1 / 512.0f, 0, 1.2947f / w0},
      {"last step right", 5, 12 / 512.0f, 0, 11.61f / w0},
      {"last step up", 6 * 4 + 5, 0, -12 / 512.0f, 11.61f / w4},
      {"first step left", 6 * 8, -1 / 512.0f, 0, 1.2947f / (1 + 0.3f * 0.55f)},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(taps[c.index][0], c.x) << c.name;
    EXPECT_FLOAT_EQ(taps[c.index][1], c.y) << c.name;
    EXPECT_NEAR(taps[c.index][2], c.z, 1e-3f) << c.name;
    EXPECT_EQ(taps[c.index][3], 0.0f) << c.name;
  }
}

TEST(PreviewRenderer, MatricesFollowTheCamera) {
  const render::Matrix world = PreviewRenderer::WorldMatrix({1, 2, 3});
  EXPECT_EQ(world.m[3][0], -1.0f);
  EXPECT_EQ(world.m[3][2], -3.0f);
  const render::Matrix view = PreviewRenderer::ViewMatrix(0.0f, 0.0f, 6.2f);
  // Yaw and pitch 0: the camera looks along +y with z up, from 6.2 away.
  EXPECT_EQ(view.m[0][0], 1.0f);
  EXPECT_EQ(view.m[1][2], -1.0f);
  EXPECT_EQ(view.m[2][1], 1.0f);
  EXPECT_EQ(view.m[3][2], 6.2f);
  const render::Matrix near = PreviewRenderer::ProjectionMatrix(0.01f);  // the radius floor
  const float nearZ = 0.001f, farZ = 0.3f;
  EXPECT_FLOAT_EQ(near.m[2][2], farZ / (farZ - nearZ));
  EXPECT_FLOAT_EQ(near.m[3][2], -nearZ * farZ / (farZ - nearZ));
  EXPECT_EQ(near.m[2][3], 1.0f);
  EXPECT_FLOAT_EQ(near.m[0][0], 2.4142134f);
  const render::Matrix big = PreviewRenderer::ProjectionMatrix(2.0f);
  EXPECT_FLOAT_EQ(big.m[3][2], -0.02f * 60.0f / (60.0f - 0.02f));
}

// [SECTION] The draw plan

PreviewBatch Batch(uint32_t vertices, bool translucent, uint32_t colour = 0xFF804020) {
  PreviewBatch b;
  b.vertices.resize(vertices);
  for (PreviewVertex& v : b.vertices) v.colour = colour;
  b.translucent = translucent;
  return b;
}

const RenderParams kParams{{0, 0, 0}, 1.0f, 0.6f, 0.35f, 1.0f, 2.0f};

// Each test draws in a fresh process: the shader compiler is looked for once a process,
// and a look made here would rob the compiler's own tests of their first line.
struct Fixture : ::testing::Test {
  SimRender device{800, 600, true};
  render::Device wrapper{device.Native()};
  ~Fixture() override { PreviewRenderer::ReleaseDeviceObjects(); }

  bool Render(const std::vector<PreviewBatch>& batches) {
    return PreviewRenderer::Render(wrapper, batches.data(), static_cast<uint32_t>(batches.size()), kParams);
  }
  std::vector<const sim::RecordedDraw*> SceneDraws() const {
    std::vector<const sim::RecordedDraw*> out;
    for (const sim::RecordedDraw& d : device.Draws()) {
      if (d.primitive == render::Primitive::TriangleList) out.push_back(&d);
    }
    return out;
  }
};

using PreviewRendererDraw = Fixture;

// Fresh game processes stay where the trainer's singletons, built once a run, and the hooks it
// patches into the game's code last as long as the process.
TEST_F(PreviewRendererDraw, SolidBatchesFirstThenTranslucentOnesWithoutDepthWrites) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([this] {
    const std::vector<PreviewBatch> batches = {Batch(3, true, 1), Batch(6, false, 2), Batch(3, true, 3)};
    ASSERT_TRUE(Render(batches));
    const auto draws = SceneDraws();
    ASSERT_EQ(draws.size(), 3u);
    const uint32_t order[] = {2, 1, 3};
    for (size_t i = 0; i < 3; ++i) {
      uint32_t colour;
      std::memcpy(&colour, draws[i]->vertices.data() + 24, 4);
      EXPECT_EQ(colour, order[i]) << i;
      EXPECT_EQ(draws[i]->stride, 36u);
      EXPECT_EQ(draws[i]->state.renderStates.at(static_cast<uint32_t>(render::RenderState::ZWriteEnable)),
                i == 0 ? 1u : 0u);
      EXPECT_EQ(draws[i]->state.fvf, render::Fvf::Xyz | render::Fvf::Normal | render::Fvf::Diffuse | render::Fvf::Tex1);
      // Without a texture the vertex colour alone.
      EXPECT_EQ(draws[i]->state.stageStates.at({0, static_cast<uint32_t>(render::StageState::ColorOp)}),
                render::StageOp::SelectArg2);
    }
    EXPECT_EQ(draws[0]->target, draws[1]->target);
    EXPECT_NE(draws[0]->target, device.BackBuffer());
  });
}

TEST_F(PreviewRendererDraw, OnlyTranslucentBatchesAllDrawInTheSecondPass) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([this] {
    ASSERT_TRUE(Render({Batch(3, true), Batch(9, true)}));
    const auto draws = SceneDraws();
    ASSERT_EQ(draws.size(), 2u);
    for (const auto* d : draws) {
      EXPECT_EQ(d->state.renderStates.at(static_cast<uint32_t>(render::RenderState::ZWriteEnable)), 0u);
    }
  });
}

TEST_F(PreviewRendererDraw, LargeBatchesDrawInChunksOf30000Vertices) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([this] {
    ASSERT_TRUE(Render({Batch(70000, false)}));
    const auto draws = SceneDraws();
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0]->count, 10000u);
    EXPECT_EQ(draws[1]->count, 10000u);
    EXPECT_EQ(draws[2]->count, 3333u);
  });
}

TEST_F(PreviewRendererDraw, AFailedDrawFailsTheFrameButTheRestStillDraw) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([this] {
    device.FailNextCall("DrawPrimitiveUP");
    EXPECT_FALSE(Render({Batch(3, false), Batch(3, false), Batch(3, true)}));
    // The failed call is not recorded as a draw; the other two are, and no outline pass ran.
    EXPECT_EQ(SceneDraws().size(), 2u);
    EXPECT_EQ(device.Draws().size(), 2u);
    EXPECT_EQ(device.Target(0), device.BackBuffer());
  });
}

TEST_F(PreviewRendererDraw, TheOutlinePassReadsTheSceneAndWritesTheOutput) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([this] {
    ASSERT_TRUE(Render({Batch(3, false)}));
    ASSERT_FALSE(device.Draws().empty());
    const sim::RecordedDraw& pass = device.Draws().back();
    EXPECT_EQ(pass.primitive, render::Primitive::TriangleStrip);
    EXPECT_EQ(pass.count, 2u);
    EXPECT_EQ(pass.stride, 24u);
    EXPECT_EQ(pass.state.fvf, render::Fvf::XyzRhw | render::Fvf::Tex1);
    EXPECT_NE(pass.state.pixelShader, nullptr);
    EXPECT_EQ(pass.state.pixelConstants[0], 512.0f);
    EXPECT_EQ(pass.state.pixelConstants[2], kParams.time);
    ASSERT_NE(PreviewRenderer::OutputTexture(), nullptr);
    EXPECT_EQ(pass.target, PreviewRenderer::OutputTexture()->levels[0].get());
    EXPECT_EQ(pass.state.textures[0], SceneDraws()[0]->target->container);
    // The tap texture holds the table.
    render::Texture* taps = pass.state.textures[1];
    ASSERT_NE(taps, nullptr);
    float table[PreviewRenderer::kTaps][4];
    PreviewRenderer::TapTable(table);
    const render::Surface& level = *taps->levels[0];
    EXPECT_EQ(std::memcmp(level.pixels.data(), table, sizeof table), 0);
    const auto& sources = SimRender::CompiledSources();
    ASSERT_FALSE(sources.empty());
    EXPECT_EQ(sources.back(), "Atmosphere silhouette ps_3_0");
  });
}

// [SECTION] The device's state and failures

// What the game had set before the preview drew.
void GameState(render::Device& wrapper) {
  render::SetRenderState(wrapper, render::RenderState::Lighting, 0);
  render::SetRenderState(wrapper, render::RenderState::ZEnable, 0);
  render::SetViewport(wrapper, {10, 20, 300, 200, 0.0f, 1.0f});
  const render::Matrix m{{{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {5, 6, 7, 1}}};
  render::SetTransform(wrapper, render::TransformKind::World, m);
  render::SetTransform(wrapper, render::TransformKind::View, m);
}

using PreviewRendererState = Fixture;

TEST_F(PreviewRendererState, EveryWayOutGivesTheDeviceBackAsItWas) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([this] {
    GameState(wrapper);
    const sim::RenderStateRecord before = device.State();
    const render::Surface* target = device.Target(0);
    // Each creation (state block, scene target, depth, output, taps), each failing call, and
    // a compile refusal, in turn.
    std::vector<std::pair<std::string, std::function<void()>>> failures;
    for (int k = 0; k < 6; ++k) {
      failures.push_back({"creation " + std::to_string(k), [this, k] { device.FailCreationAfter(k); }});
    }
    for (const char* call : {"SetRenderTarget", "DrawPrimitiveUP", "GetDeviceCaps", "SetDepthStencilSurface"}) {
      failures.push_back({call, [this, call] { device.FailNextCall(call); }});
    }
    failures.push_back({"lock", [this] { device.FailLocks(1); }});
    failures.push_back({"compile", [] { SimRender::FailCompiles("error X3000: no"); }});
    failures.push_back({"compile and assembly", [] {
                          SimRender::FailCompiles("error X3000: no");
                          SimRender::FailAssembles("error X5300: no");
                        }});
    failures.push_back({"none", [] {}});
    for (const auto& [name, fail] : failures) {
      PreviewRenderer::ReleaseDeviceObjects();
      fail();
      Render({Batch(3, false)});
      SimRender::FailCompiles("");
      SimRender::FailAssembles("");
      device.FailCreationAfter(-1);
      EXPECT_EQ(device.Target(0), target) << name;
      EXPECT_EQ(device.DepthStencil(), nullptr) << name;
      EXPECT_EQ(device.State().viewport.width, 300u) << name;
      EXPECT_EQ(device.State().viewport.x, 10u) << name;
      EXPECT_EQ(device.State().renderStates, before.renderStates) << name;
      EXPECT_EQ(device.State().transforms.at(256).m[3][0], 5.0f) << name;
      EXPECT_EQ(device.State().transforms.at(2).m[0][0], 2.0f) << name;
      EXPECT_EQ(device.State().pixelShader, nullptr) << name;
      // Nothing left referenced but the renderer's own objects, at most five of them.
      EXPECT_EQ(device.LiveObjects(sim::RenderKind::StateBlock), 0) << name;
      EXPECT_LE(device.LiveObjects(), 5) << name;
      EXPECT_TRUE(device.Faults().empty()) << name;
    }
  });
}

TEST_F(PreviewRendererState, AllTargetsTheDeviceHasAreKept) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([this] {
    sim::AdapterScope adapter;
    adapter->caps.simultaneousTargets = 3;
    render::Com<render::Surface> second(
        render::CreateRenderTarget(wrapper, 64, 64, render::Format::A8R8G8B8, 0, 0, false));
    render::SetRenderTarget(wrapper, 2, second.Get());
    device.ClearCalls();
    ASSERT_TRUE(Render({Batch(3, false)}));
    EXPECT_EQ(device.Target(2), second.Get());
    EXPECT_EQ(device.Target(0), device.BackBuffer());
    // Given back in order: the depth surface and the upper targets unset, target 0 first.
    const std::vector<std::string>& calls = device.Calls();
    const auto last = [&](const std::string& call) {
      return std::find(calls.rbegin(), calls.rend(), call).base() - calls.begin();
    };
    EXPECT_LT(last("SetRenderTarget(2, 0)"), last("SetRenderTarget(0, 1)"));
    EXPECT_LT(last("SetRenderTarget(0, 1)"), last("SetRenderTarget(2, 1)"));
    EXPECT_LT(last("SetRenderTarget(2, 1)"), last("StateBlock::Apply()"));
  });
}

TEST_F(PreviewRendererState, ARefusedCompileFallsBackToTheAssembledShaderOnce) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([this] {
    SimRender::FailCompiles("error X3000: syntax error");
    const size_t before = SimRender::CompiledSources().size();
    EXPECT_TRUE(Render({Batch(3, false)}));
    EXPECT_TRUE(Render({Batch(3, false)}));
    SimRender::FailCompiles("");
    const std::vector<std::string> tried(SimRender::CompiledSources().begin() + before,
                                         SimRender::CompiledSources().end());
    EXPECT_EQ(tried,
              (std::vector<std::string>{"Atmosphere silhouette ps_3_0", "Atmosphere silhouette ps_3_0 assembly"}));
    // The outline pass ran with it into the panel's texture.
    ASSERT_FALSE(device.Draws().empty());
    const sim::RecordedDraw& pass = device.Draws().back();
    EXPECT_NE(pass.state.pixelShader, nullptr);
    ASSERT_NE(PreviewRenderer::OutputTexture(), nullptr);
    EXPECT_EQ(pass.target, PreviewRenderer::OutputTexture()->levels[0].get());
  });
}

TEST_F(PreviewRendererState, AShaderRefusedBothWaysIsTriedAgainNextFrame) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([this] {
    SimRender::FailCompiles("error X3000: syntax error");
    SimRender::FailAssembles("error X5300: no");
    const size_t before = SimRender::CompiledSources().size();
    EXPECT_FALSE(Render({Batch(3, false)}));
    EXPECT_FALSE(Render({Batch(3, false)}));
    EXPECT_EQ(SimRender::CompiledSources().size(), before + 4);
    SimRender::FailCompiles("");
    SimRender::FailAssembles("");
    EXPECT_TRUE(Render({Batch(3, false)}));
  });
}

TEST_F(PreviewRendererState, ObjectsAreMadeAgainAfterARelease) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([this] {
    ASSERT_TRUE(Render({Batch(3, false)}));
    EXPECT_EQ(device.LiveObjects(), 5);
    EXPECT_EQ(device.LiveDefaultPool(), 3);  // the two targets and the depth surface
    PreviewRenderer::ReleaseDeviceObjects();
    EXPECT_EQ(device.LiveObjects(), 0);
    EXPECT_EQ(PreviewRenderer::OutputTexture(), nullptr);
    EXPECT_TRUE(device.Reset(800, 600));  // nothing of ours holds the reset back
    ASSERT_TRUE(Render({Batch(3, false)}));
    EXPECT_EQ(device.LiveObjects(), 5);
    EXPECT_NE(PreviewRenderer::OutputTexture(), nullptr);
  });
}

// The shader's arithmetic, as the real device's check compares it: inside the model
// nothing, right beside it full ink, far away nothing.
TEST(PreviewRendererInk, InkRingsTheCoveredPixels) {
  struct Disc {
    static float Alpha(void*, int x, int y) { return (x - 256) * (x - 256) + (y - 256) * (y - 256) < 100 * 100 ? 1.0f : 0.0f; }
  };
  EXPECT_EQ(PreviewRenderer::InkAlpha(Disc::Alpha, nullptr, 256 + 101, 256, 0.0f), 1.0f);
  EXPECT_EQ(PreviewRenderer::InkAlpha(Disc::Alpha, nullptr, 256 + 140, 256, 0.0f), 0.0f);
  EXPECT_EQ(PreviewRenderer::InkAlpha(Disc::Alpha, nullptr, 10, 10, 0.0f), 0.0f);
  // The band's edge lies between 3.7 and 11 pixels out, and moves with time.
  int widest = 0, narrowest = 100;
  for (float time = 0; time < 20; time += 0.7f) {
    int reach = 0;
    while (reach < 20 && PreviewRenderer::InkAlpha(Disc::Alpha, nullptr, 356 + reach, 256, time) > 0.5f) ++reach;
    widest = std::max(widest, reach);
    narrowest = std::min(narrowest, reach);
  }
  EXPECT_GE(narrowest, 2);
  EXPECT_LE(widest, 14);
  EXPECT_LT(narrowest, widest);
}

}  // namespace
}  // namespace PreviewRendererTests
