// The 3D handset on the recording device: the built model in its buffers, models that cannot
// be used leaving none, the one set-up of the run and its latch, the layer targets in place
// of the game's, the model pass into a multisampled surface (or straight into the model
// target where the device offers none) and the ink pass over the game, the transform
// against what the vertex program must do, the projected display's corners read back by the
// HUD's pointer mapping, the glass's wear and the outline's taps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/PhoneSettings.h"
#include "host/DeviceHooks.h"
#include "phone/shell/Handset.h"
#include "phone/shell/HandsetLayout.h"
#include "phone/shell/Phone3DRenderer.h"
#include "phone/shell/Phone3DShaders.h"
#include "phone/shell/ShellGlobals.h"
#include "render/DefaultPool.h"
#include "render/PixelLock.h"
#include "sim/SimRender.h"
#include "tests/native/phone/shell/HandsetFixtures.h"
#include "tools/model/DffWriter.h"

namespace Phone3DRendererTests {
namespace {

using Phone3DRenderer::BeginGlassTarget, Phone3DRenderer::BeginScreenTarget, Phone3DRenderer::BuildTransform,
    Phone3DRenderer::BuildWearTexture, Phone3DRenderer::CreateShaders, Phone3DRenderer::Draw,
    Phone3DRenderer::EndLayerTarget, Phone3DRenderer::EndTarget, Phone3DRenderer::GeometryFault,
    Phone3DRenderer::InsideGlassShape, Phone3DRenderer::IsFrontSlot, Phone3DRenderer::LoadModel,
    Phone3DRenderer::Measure, Phone3DRenderer::Measures, Phone3DRenderer::ModelLoaded, Phone3DRenderer::ModelMeasures,
    Phone3DRenderer::ModelMesh, Phone3DRenderer::ModelSamples, Phone3DRenderer::ParseGeometry, Phone3DRenderer::Prepare,
    Phone3DRenderer::Project, Phone3DRenderer::ProjectedPoint, Phone3DRenderer::ReleaseAll,
    Phone3DRenderer::RelocateSideControls, Phone3DRenderer::ScreenCorners, Phone3DRenderer::ScreenTarget,
    Phone3DRenderer::SlotMaterial, Phone3DRenderer::SlotTextures, Phone3DRenderer::TapTable, Phone3DRenderer::ToViewer,
    Phone3DRenderer::VertexConstants, Phone3DRenderer::VertexTransform, Phone3DRenderer::WearValues,
    Phone3DRenderer::kFront, Phone3DRenderer::kLens, Phone3DRenderer::kScreen, Phone3DRenderer::kSlotCount,
    Phone3DRenderer::kSlotMaterials, Phone3DRenderer::kSlotTextures, Phone3DRenderer::kTapCount,
    Phone3DRenderer::kWearHeight, Phone3DRenderer::kWearWidth;

namespace fs = std::filesystem;
using sim::SimRender;
using testsupport::LitGame;

const std::string kModel = OSTRELLE_ASSET_DIR "/ostrelle-phone-model.dff";
const std::string kModelTextures = OSTRELLE_ASSET_DIR "/ostrelle-phone-model.txd";

// The pose of the HUD at 1920 x 1080 with the phone fully up on the right.
HandsetPose UpRight() {
  HandsetPose pose;
  pose.screenX = 1469.9f;
  pose.screenY = 325.3f;
  pose.canvasWidth = 393.0f;
  pose.canvasHeight = 589.5f;
  pose.screenEffect = 0.5f;
  pose.ink = 0xFF101010;
  return pose;
}

uint32_t RenderStateOf(const sim::RenderStateRecord& state, render::RenderState which) {
  const auto found = state.renderStates.find(static_cast<uint32_t>(which));
  return found == state.renderStates.end() ? 0 : found->second;
}

// A game with its device, the built model loaded and the run's programs made, and small
// textures for every slot.
struct ModelGame : LitGame {
  std::vector<render::Com<render::Texture>> owned;
  SlotTextures textures = {};
  render::Texture* environment = nullptr;

  ModelGame() {
    std::string reason;
    EXPECT_TRUE(LoadModel(*device, kModel, reason)) << reason;
    EXPECT_TRUE(CreateShaders(*device));
    for (uint32_t slot = 0; slot < kSlotCount; ++slot) {
      if (slot != kScreen) textures[slot] = Make(0xFF808080 + slot);
    }
    environment = Make(0xFF406080);
  }
  ~ModelGame() { ReleaseAll(); }
  render::Texture* Make(uint32_t colour) {
    owned.emplace_back(render::CreateTexture(*device, 2, 2, 1, render::Usage::None, render::Format::A8R8G8B8,
                                             render::Pool::Managed));
    SimRender::SetPixels(render::SurfaceLevel(owned.back().Get(), 0), std::vector<uint32_t>(4, colour));
    render::Release(render::SurfaceLevel(owned.back().Get(), 0));
    return owned.back().Get();
  }
  // The screen painted into its target, then the model drawn over the game.
  bool DrawFrame(const HandsetPose& pose, float inkScale = 1.0f) {
    EXPECT_TRUE(BeginScreenTarget(*device, 393, 590));
    EndTarget(*device);
    return Draw(*device, pose, Phone3DLight{}, textures, environment, inkScale, 2.5f);
  }
};

// [SECTION] The model

// Fresh game processes stay where what the 3D handset, the viewfinder and the shader compiler make
// on the game's device is kept for the run, past the device.
TEST(Handset3D, TheBuiltModelFillsItsBuffersSlotAfterSlot) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    ModelGame g;
    ASSERT_TRUE(ModelLoaded());
    EXPECT_EQ(g.Recorder().LiveObjects(sim::RenderKind::VertexBuffer), 1);
    EXPECT_EQ(g.Recorder().LiveObjects(sim::RenderKind::IndexBuffer), 1);
    EXPECT_EQ(g.Recorder().LiveObjects(sim::RenderKind::VertexDecl), 1);
    // What the buffers hold is the model read, its side controls moved, slot after slot.
    const std::string bytes = testsupport::ReadFile(kModel);
    ModelMesh mesh;
    ASSERT_EQ(ParseGeometry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), mesh), GeometryFault::None);
    RelocateSideControls(mesh);
    EXPECT_GT(Measures().screenWidth, 50.0f);
    EXPECT_EQ(Measures().screenWidth, [&] {
      ModelMeasures m;
      Measure(mesh, m);
      return m.screenWidth;
    }());
    ASSERT_TRUE(g.DrawFrame(UpRight()));
    std::vector<uint32_t> starts;
    for (const sim::RecordedDraw& draw : g.Recorder().Draws()) {
      if (draw.indexed) starts.push_back(draw.startIndex);
    }
    uint32_t start = 0;
    std::vector<uint32_t> expected;
    for (const auto& slot : mesh.slots) {
      expected.push_back(start);
      start += static_cast<uint32_t>(slot.size());
    }
    EXPECT_EQ(starts, expected) << "one draw per slot, in slot order";
  });
}

struct UnusableModel {
  const char* name;
  std::vector<uint8_t> bytes;  // written to the file; none: no file
  bool file;
  const char* reason;
};

TEST(Handset3D, AModelThatCannotBeUsedLeavesNoBuffers) {
  Dff::Model blind;
  for (std::string_view name : kSlotTextures) blind.materials.emplace_back(name);
  blind.vertices.resize(3);
  blind.triangles.push_back({{0, 1, 2}, kFront});
  std::vector<uint8_t> noDisplay;
  DffWriter::Write(blind, noDisplay);
  blind.normals = false;
  std::vector<uint8_t> noNormals;
  DffWriter::Write(blind, noNormals);
  const UnusableModel cases[] = {
      {"missing", {}, false, "cannot read"},
      {"eleven bytes", std::vector<uint8_t>(11, 0x10), true, "the file is too short"},
      {"without normals", noNormals, true, "the geometry is not textured or has no normals"},
      {"without a display", noDisplay, true, "the model has no display"},
  };
  for (const UnusableModel& c : cases) {
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([&c] {
      LitGame g;
      std::string reason;
      ASSERT_TRUE(LoadModel(*g.device, kModel, reason)) << reason;
      const std::string path = g.dir / "model.dff";
      if (c.file) testsupport::WriteFile(path, std::string(c.bytes.begin(), c.bytes.end()));
      EXPECT_FALSE(LoadModel(*g.device, path, reason)) << c.name;
      EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << c.name << ": " << reason;
      EXPECT_FALSE(ModelLoaded());
      EXPECT_EQ(g.Recorder().LiveObjects(sim::RenderKind::VertexBuffer), 0) << "the old model's buffers went too";
      EXPECT_EQ(g.Recorder().LiveObjects(sim::RenderKind::IndexBuffer), 0);
      ReleaseAll();
    });
  }
}

// [SECTION] The one set-up of the run

// The 3D phone's own lines of the log (the texture store and the copies say theirs too).
std::vector<std::string> Lines3D(const LitGame& g) {
  std::vector<std::string> lines;
  for (const std::string& line : g.Lines()) {
    if (line.rfind("phone: the 3D phone", 0) == 0) lines.push_back(line);
  }
  return lines;
}

struct SetUpGame : LitGame {
  explicit SetUpGame(bool model = true, bool textures = true) {
    Shell().gameFolder = dir.Path() + "/";
    if (model) fs::copy_file(kModel, dir / "ostrelle-phone-model.dff");
    if (textures) fs::copy_file(kModelTextures, dir / "ostrelle-phone-model.txd");
  }
  ~SetUpGame() { ReleaseAll(); }
  HostWord Native() { return game.Device().Address(); }
};

TEST(Handset3D, TheSetUpIsTriedOnceAndAFailureSaidOnce) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    SetUpGame g(false);
    EXPECT_FALSE(Handset::Load3D(g.Native()));
    const std::vector<std::string> lines = g.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("phone: the 3D phone could not be loaded - the flat one is drawn (cannot read ", 0), 0u)
        << lines[0];
    // The file arriving later changes nothing: the run has its answer.
    fs::copy_file(kModel, g.dir / "ostrelle-phone-model.dff");
    EXPECT_FALSE(Handset::Load3D(g.Native()));
    EXPECT_EQ(g.Lines().size(), 1u);
    EXPECT_FALSE(ModelLoaded());
    EXPECT_FALSE(DeviceHooks::Has(DeviceHooks::Moment::Lost, Handset::OnDeviceReset));
  });
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    SetUpGame g(true, false);
    EXPECT_FALSE(Handset::Load3D(g.Native()));
    EXPECT_EQ(Lines3D(g), std::vector<std::string>{"phone: the 3D phone has no op_front - the flat one is drawn"});
  });
}

TEST(Handset3D, WithModel3DOffNothingIsTried) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    SetUpGame g;
    testsupport::WriteFile(g.dir / "ostrelle-phone.ini", "[Phone]\nModel3D=0\n");
    PhoneSettings::Load(g.dir.Path() + "/");
    ASSERT_FALSE(PhoneSettings::Get().model3D);
    const size_t lines = g.Lines().size();
    EXPECT_FALSE(Handset::Load3D(g.Native()));
    EXPECT_EQ(g.Lines().size(), lines);
    EXPECT_FALSE(ModelLoaded());
  });
}

TEST(Handset3D, AReadyHandsetIsDrawnWhileTheDeviceIsUsable) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    SetUpGame g;
    EXPECT_FALSE(Handset::Load3D(0)) << "no device yet: nothing tried";
    EXPECT_TRUE(g.Lines().empty());
    ASSERT_TRUE(Handset::Load3D(g.Native()));
    EXPECT_EQ(Lines3D(g), std::vector<std::string>{"phone: the 3D phone is ready"});
    EXPECT_TRUE(DeviceHooks::Has(DeviceHooks::Moment::Lost, Handset::OnDeviceReset));
    for (uint32_t slot = 0; slot < kSlotCount; ++slot) {
      EXPECT_EQ(Handset::Textures3D()[slot] == nullptr, slot == kScreen) << kSlotTextures[slot];
    }
    g.Recorder().SetCooperativeLevel(render::DeviceState::Lost);
    EXPECT_FALSE(Handset::Load3D(g.Native()));
    g.Recorder().SetCooperativeLevel(render::DeviceState::Usable);
    EXPECT_TRUE(Handset::Load3D(g.Native()));
    EXPECT_EQ(Lines3D(g).size(), 1u);
  });
}

// [SECTION] Targets

TEST(Handset3D, ALayerTargetStandsInForTheGamesAndIsRemadeOnlyForANewSize) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    LitGame g;
    SimRender& r = g.Recorder();
    render::Surface* game = r.Target(0);
    EXPECT_FALSE(BeginScreenTarget(*g.device, 0, 480));
    EXPECT_EQ(r.Target(0), game);

    r.ClearCalls();
    ASSERT_TRUE(BeginScreenTarget(*g.device, 300, 450));
    render::Surface* screen = r.Target(0);
    ASSERT_NE(screen, game);
    EXPECT_EQ(screen->desc.width, 300u);
    EXPECT_EQ(screen->desc.height, 450u);
    EXPECT_EQ(r.DepthStencil(), nullptr);
    EXPECT_NE(std::find(r.Calls().begin(), r.Calls().end(), "Clear(1, 4278190080, 0)"), r.Calls().end());
    EndTarget(*g.device);
    EXPECT_EQ(r.Target(0), game);
    render::Texture* made = ScreenTarget();
    ASSERT_TRUE(BeginScreenTarget(*g.device, 300, 450));
    EndTarget(*g.device);
    EXPECT_EQ(ScreenTarget(), made) << "the same size keeps the target";

    ASSERT_TRUE(BeginGlassTarget(*g.device, 200, 400));
    EXPECT_EQ(r.RenderStateValue(render::RenderState::SeparateAlphaBlendEnable), 1u);
    EXPECT_EQ(r.RenderStateValue(render::RenderState::SrcBlendAlpha), render::Blend::One);
    EXPECT_EQ(r.RenderStateValue(render::RenderState::DestBlendAlpha), render::Blend::InvSrcAlpha);
    EXPECT_NE(std::find(r.Calls().begin(), r.Calls().end(), "Clear(1, 0, 0)"), r.Calls().end());
    EndLayerTarget(*g.device);
    EXPECT_EQ(r.RenderStateValue(render::RenderState::SeparateAlphaBlendEnable), 0u);
    EXPECT_EQ(r.Target(0), game);
    EXPECT_EQ(r.LiveDefaultPool(), 2);

    // The game's reset: its lost step drops every target, and the reset goes through.
    GameDevice::OnLost(g.game.Device().Address());
    EXPECT_EQ(r.LiveDefaultPool(), 0);
    EXPECT_EQ(ScreenTarget(), nullptr);
    EXPECT_TRUE(r.Reset(1920, 1080));
    ReleaseAll();
  });
}

// [SECTION] Drawing

TEST(Handset3D, TheModelIsDrawnMultisampledResolvedAndLaidOverTheGameInItsInk) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    ModelGame g;
    SimRender& r = g.Recorder();
    render::Surface* game = r.Target(0);
    const sim::RenderStateRecord before = r.State();
    r.ClearCalls();
    ASSERT_TRUE(g.DrawFrame(UpRight()));
    EXPECT_EQ(ModelSamples(), 8u);

    std::vector<const sim::RecordedDraw*> model, ink;
    for (const sim::RecordedDraw& draw : r.Draws()) (draw.indexed ? model : ink).push_back(&draw);
    ASSERT_EQ(model.size(), kSlotCount);
    ASSERT_EQ(ink.size(), 1u);
    const VertexTransform t = BuildTransform(UpRight(), Measures(), 1920, 1080);
    float vertex[7][4];
    VertexConstants(t, vertex);
    for (uint32_t slot = 0; slot < kSlotCount; ++slot) {
      const sim::RecordedDraw& d = *model[slot];
      EXPECT_EQ(d.primitive, render::Primitive::TriangleList);
      EXPECT_EQ(d.target->desc.multiSample, 8u) << "into the multisampled surface";
      EXPECT_NE(d.state.vertexShader, nullptr);
      EXPECT_EQ(RenderStateOf(d.state, render::RenderState::ZEnable), 1u);
      EXPECT_EQ(RenderStateOf(d.state, render::RenderState::ZFunc), render::Compare::LessEqual);
      EXPECT_EQ(RenderStateOf(d.state, render::RenderState::AlphaBlendEnable), 0u);
      EXPECT_EQ(d.state.textures[0], slot == kScreen ? ScreenTarget() : g.textures[slot]) << kSlotTextures[slot];
      EXPECT_EQ(d.state.textures[1], g.environment);
      EXPECT_TRUE(std::equal(&vertex[0][0], &vertex[0][0] + 28, d.state.vertexConstants.begin()));
      const SlotMaterial& m = kSlotMaterials[slot];
      EXPECT_EQ(d.state.pixelConstants[20], m.gloss);
      EXPECT_EQ(d.state.pixelConstants[23], m.mirror);
      EXPECT_EQ(d.state.pixelConstants[24], slot == kScreen ? 1.0f : 0.0f);
      EXPECT_EQ(d.state.pixelConstants[27], IsFrontSlot(slot) ? 1.0f : 0.0f);
    }
    const std::vector<std::string> names = r.CallNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "StretchRect"), 1) << "the multisampled picture resolved";
    const sim::RecordedDraw& outline = *ink[0];
    EXPECT_EQ(outline.target, game);
    EXPECT_EQ(outline.state.vertexShader, nullptr);
    EXPECT_EQ(outline.state.fvf, render::Fvf::XyzRhw | render::Fvf::Tex1);
    EXPECT_EQ(RenderStateOf(outline.state, render::RenderState::SrcBlend), render::Blend::SrcAlpha);
    EXPECT_EQ(RenderStateOf(outline.state, render::RenderState::DestBlend), render::Blend::InvSrcAlpha);
    EXPECT_EQ(outline.state.pixelConstants[0], 1920.0f);
    EXPECT_EQ(outline.state.pixelConstants[2], 2.5f);
    EXPECT_EQ(outline.state.pixelConstants[3], 1.0f);
    EXPECT_NEAR(outline.state.pixelConstants[4], 0x10 / 255.0f, 1e-6);
    EXPECT_EQ(outline.state.textures[2], nullptr);
    // The quad covers the phone and its outline's room, no more: within the screen, round
    // the display.
    float v[4][6];
    std::memcpy(v, outline.vertices.data(), sizeof v);
    float corners[6];
    ASSERT_TRUE(ScreenCorners(corners));
    EXPECT_LT(v[0][0], corners[2] - 16) << "left of the display's right edge by the rim and the ink";
    EXPECT_GT(v[3][0], corners[0]);
    EXPECT_LE(v[3][0], 1920.0f);
    EXPECT_NEAR(v[0][4], (v[0][0] + 0.5f) / 1920, 1e-6);

    // Everything the game had is as it was.
    EXPECT_EQ(r.Target(0), game);
    EXPECT_EQ(r.State().renderStates, before.renderStates);
    EXPECT_EQ(r.State().textures, before.textures);
    EXPECT_EQ(r.State().pixelShader, before.pixelShader);
    // Model target, multisampled surface, depth and screen target: all in the default pool.
    EXPECT_EQ(r.LiveDefaultPool(), 4);
  });
}

TEST(Handset3D, WithoutMultisamplingTheModelIsDrawnIntoItsTarget) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    sim::AdapterScope adapter;
    adapter->refusesMultiSample = {render::Format::A8R8G8B8};
    ModelGame g;
    SimRender& r = g.Recorder();
    r.ClearCalls();
    ASSERT_TRUE(g.DrawFrame(UpRight()));
    EXPECT_EQ(ModelSamples(), 0u);
    const sim::RecordedDraw& first = r.Draws().front();
    ASSERT_TRUE(first.indexed);
    EXPECT_EQ(first.target->container, r.Draws().back().state.textures[0]) << "the ink reads what the model drew";
    const std::vector<std::string> names = r.CallNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "StretchRect"), 0);
    EXPECT_EQ(r.LiveDefaultPool(), 3);
  });
}

TEST(Handset3D, NothingIsDrawnWhenSomethingItNeedsIsMissing) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    ModelGame g;
    SimRender& r = g.Recorder();
    SlotTextures missing;
    std::copy_n(g.textures, kSlotCount, missing);
    missing[kLens] = nullptr;
    ASSERT_TRUE(BeginScreenTarget(*g.device, 393, 590));
    EndTarget(*g.device);
    r.ClearCalls();
    EXPECT_FALSE(Draw(*g.device, UpRight(), Phone3DLight{}, missing, g.environment, 1, 0));
    EXPECT_FALSE(Draw(*g.device, UpRight(), Phone3DLight{}, g.textures, nullptr, 1, 0));
    EXPECT_TRUE(r.Calls().empty()) << r.Calls().front();
    float corners[6];
    EXPECT_FALSE(ScreenCorners(corners)) << "nothing projected yet";
  });
}

// [SECTION] The transform and the projected display

TEST(Handset3D, AStraightPoseLaysTheDisplayOnTheCanvasArea) {
  ModelMeasures m;
  m.screenWidth = 60;
  m.screenMiddle[1] = 4;
  m.pivot[1] = 0;
  m.radius = 70;
  const HandsetPose pose = UpRight();
  const VertexTransform t = BuildTransform(pose, m, 1920, 1080);
  EXPECT_FLOAT_EQ(t.ppu, 393.0f / 60);
  EXPECT_FLOAT_EQ(t.focal, 589.5f * 3);
  // The display's middle on the canvas's middle, its left edge (model +x) on the canvas's
  // left, its top (model +z) on the canvas's top: one display pixel per canvas pixel.
  const float middle[3] = {0, 4, 0}, left[3] = {30, 4, 0}, top[3] = {0, 4, 45};
  const ProjectedPoint c = Project(t, middle), l = Project(t, left), u = Project(t, top);
  EXPECT_FLOAT_EQ(c.x + 0.5f, pose.screenX + pose.canvasWidth / 2);
  EXPECT_FLOAT_EQ(c.y + 0.5f, pose.screenY + pose.canvasHeight / 2);
  EXPECT_NEAR(l.x + 0.5f, pose.screenX, 1e-3);
  EXPECT_NEAR(u.y + 0.5f, pose.screenY + pose.canvasHeight / 2 - 45 * t.ppu, 1e-3);
  EXPECT_FLOAT_EQ(c.w, 1.0f);
}

// A point on the viewer's left turned a quarter about the up axis comes toward the viewer;
// tilted a quarter after that, it points up (tilted first and turned after, it would stay
// before the viewer). Rolled last, the same point ends below (rolled first and tilted after,
// it would come toward the viewer).
TEST(Handset3D, TheTurnComesFirstThenTheTiltThenTheRoll) {
  ModelMeasures m;
  m.screenWidth = 10;
  m.radius = 10;
  struct Case {
    const char* name;
    float turn, tilt, roll;
    float direction[3];
    float viewer[3];  // x right, y up, z toward the eye
  };
  const float q = 1.5707963f;
  const Case cases[] = {
      {"turn", q, 0, 0, {1, 0, 0}, {0, 0, 1}},
      {"turn then tilt", q, q, 0, {1, 0, 0}, {0, 1, 0}},
      {"tilt", 0, q, 0, {0, 1, 0}, {0, 1, 0}},
      {"roll", 0, 0, q, {1, 0, 0}, {0, -1, 0}},
      {"tilt then roll", 0, q, q, {1, 0, 0}, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    HandsetPose pose = UpRight();
    pose.turn = c.turn;
    pose.tilt = c.tilt;
    pose.roll = c.roll;
    float out[3];
    ToViewer(BuildTransform(pose, m, 1920, 1080), c.direction, out);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(out[k], c.viewer[k], 1e-5) << c.name << " axis " << k;
  }
}

TEST(Handset3D, TheDepthRunsFromTheNearestReachToTheFarthestAndIsExactInPerspective) {
  ModelMeasures m;
  m.screenWidth = 60;
  m.radius = 70;
  const VertexTransform t = BuildTransform(UpRight(), m, 1920, 1080);
  EXPECT_FLOAT_EQ(t.reach, t.ppu * 70 * 1.5f);
  float last = -1;
  for (float y = t.reach / t.ppu; y >= -t.reach / t.ppu; y -= 1.0f) {  // from the nearest to the farthest
    const float p[3] = {0, y, 0};
    const ProjectedPoint at = Project(t, p);
    EXPECT_GE(at.depth, 0.0f);
    EXPECT_LE(at.depth, 1.0f);
    EXPECT_GT(at.depth, last) << "farther is deeper, at " << y;
    last = at.depth;
  }
  const float nearest[3] = {0, t.reach / t.ppu, 0}, farthest[3] = {0, -t.reach / t.ppu, 0};
  EXPECT_NEAR(Project(t, nearest).depth, 0.0f, 1e-5);
  EXPECT_NEAR(Project(t, farthest).depth, 1.0f, 1e-5);
  // Linear in 1 / w: the middle of the reach in 1 / w is the middle of the depth.
  const float middleInverse = (1 / (1 - t.reach / t.focal) + 1 / (1 + t.reach / t.focal)) / 2;
  const float middle[3] = {0, (1 - 1 / middleInverse) * t.focal / t.ppu, 0};
  EXPECT_NEAR(Project(t, middle).depth, 0.5f, 1e-4);
}

TEST(Handset3D, TheReachIsHeldBetweenAPixelAndMostOfTheFocalLength) {
  ModelMeasures m;
  m.screenWidth = 60;
  m.radius = 1e6f;
  EXPECT_FLOAT_EQ(BuildTransform(UpRight(), m, 1920, 1080).reach, 589.5f * 3 * 0.8f);
  m.radius = 1e-6f;
  EXPECT_FLOAT_EQ(BuildTransform(UpRight(), m, 1920, 1080).reach, 1.0f);
}

// A point of the display drawn at a pose comes back through the projected corners to the
// same canvas point, as the HUD maps the pointer: exactly while the display faces the
// viewer, within 3 % while it swings in (the mapping is affine, the view is not).
TEST(Handset3D, ThePointerComesBackThroughTheProjectedDisplay) {
  struct Case {
    const char* name;
    float turn, tilt, roll, tolerance;
  };
  for (const Case& c : {Case{"facing", 0, 0, 0, 1e-4f}, Case{"swinging in", 0.3f, 0.12f, -0.15f, 0.03f}}) {
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([c] {
      ModelGame g;
      HandsetPose pose = UpRight();
      pose.turn = c.turn;
      pose.tilt = c.tilt;
      pose.roll = c.roll;
      ASSERT_TRUE(g.DrawFrame(pose));
      float corners[6];
      ASSERT_TRUE(ScreenCorners(corners));
      const ModelMeasures& m = Measures();
      const VertexTransform t = BuildTransform(pose, m, 1920, 1080);
      const float hw = m.screenWidth / 2, hh = 0.75f * m.screenWidth;
      for (const auto& [u, v] : {std::pair{0.25f, 0.6f}, std::pair{0.9f, 0.1f}, std::pair{0.5f, 0.5f}}) {
        const float p[3] = {m.screenMiddle[0] + hw * (1 - 2 * u), m.screenMiddle[1], m.screenMiddle[2] + hh * (1 - 2 * v)};
        const ProjectedPoint at = Project(t, p);
        float backU = -1, backV = -1;
        ASSERT_TRUE(HandsetLayout::Unproject(corners, at.x + 0.5f, at.y + 0.5f, backU, backV));
        EXPECT_NEAR(backU, u, c.tolerance) << c.name;
        EXPECT_NEAR(backV, v, c.tolerance) << c.name;
      }
    });
  }
}

// [SECTION] Programs and small textures

TEST(Handset3D, TheProgramsAreMadeOnceAndAFailureIsSaidWithItsCause) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    LitGame g;
    ASSERT_TRUE(CreateShaders(*g.device));
    EXPECT_TRUE(CreateShaders(*g.device));
    const std::vector<std::string> compiled = SimRender::CompiledSources();
    EXPECT_EQ(compiled, (std::vector<std::string>{"phone3d vs_3_0", "phone3d ps_3_0", "phone3d ps_3_0"}));
    ReleaseAll();
  });
  // A compiler that refuses the pixel programs' text: they are assembled from their
  // instructions instead, each refusal said once.
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    LitGame g;
    SimRender::FailCompilesFor("ps_3_0", "phone3d(61,5): error X3004: undeclared identifier 'tex2Dlod'");
    EXPECT_TRUE(CreateShaders(*g.device));
    EXPECT_TRUE(CreateShaders(*g.device));
    EXPECT_EQ(SimRender::CompiledSources(),
              (std::vector<std::string>{"phone3d vs_3_0", "phone3d ps_3_0", "phone3d ps_3_0 assembly", "phone3d ps_3_0",
                                        "phone3d ps_3_0 assembly"}));
    const std::string refused = "did not compile for ps_3_0: phone3d(61,5): error X3004: undeclared identifier 'tex2Dlod'";
    EXPECT_EQ(g.Lines(), (std::vector<std::string>{"render: shader compiler d3dcompiler_47.dll loaded, D3DCompile found",
                                                   "phone: the 3D phone's surface shader " + refused,
                                                   "phone: the 3D phone's surface shader assembled instead",
                                                   "phone: the 3D phone's outline shader " + refused,
                                                   "phone: the 3D phone's outline shader assembled instead"}));
    EXPECT_EQ(g.Recorder().LiveObjects(sim::RenderKind::PixelShader), 2);
    SimRender::FailCompilesFor("ps_3_0", "");
    ReleaseAll();
  });
  // A compiler that reports success while saying it gave up part way (as Wine's does with
  // the vertex program) made no program: it is assembled instead.
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    LitGame g;
    const std::string gaveUp = "phone3d:31:12: E5017: Aborting due to not yet implemented feature: SM1 \"sat\" expression.";
    SimRender::AbortCompilesFor("vs_3_0", gaveUp + "\n");
    EXPECT_TRUE(CreateShaders(*g.device));
    EXPECT_EQ(SimRender::CompiledSources(),
              (std::vector<std::string>{"phone3d vs_3_0", "phone3d vs_3_0 assembly", "phone3d ps_3_0", "phone3d ps_3_0"}));
    EXPECT_EQ(g.Lines(), (std::vector<std::string>{"render: shader compiler d3dcompiler_47.dll loaded, D3DCompile found",
                                                   "phone: the 3D phone's vertex shader did not compile for vs_3_0: " + gaveUp,
                                                   "phone: the 3D phone's vertex shader assembled instead"}));
    SimRender::AbortCompilesFor("vs_3_0", "");
    ReleaseAll();
  });
  // Neither way makes it: false, said once, not tried again, nothing half made kept.
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    LitGame g;
    SimRender::FailCompilesFor("ps_3_0", "phone3d(61,5): error X3004: undeclared identifier 'glint'");
    SimRender::FailAssembles("phone3d(12,1): error X5300: no");
    EXPECT_FALSE(CreateShaders(*g.device));
    EXPECT_FALSE(CreateShaders(*g.device));
    EXPECT_EQ(g.Lines(), (std::vector<std::string>{
                             "render: shader compiler d3dcompiler_47.dll loaded, D3DCompile found",
                             "phone: the 3D phone's surface shader did not compile for ps_3_0: phone3d(61,5): error "
                             "X3004: undeclared identifier 'glint'",
                             "phone: the 3D phone's surface shader did not assemble: phone3d(12,1): error X5300: no"}));
    EXPECT_EQ(SimRender::CompiledSources().size(), 3u) << "not tried again";
    EXPECT_EQ(g.Recorder().LiveObjects(sim::RenderKind::VertexShader), 0) << "nothing half made is kept";
    SimRender::FailCompilesFor("ps_3_0", "");
    SimRender::FailAssembles("");
    ReleaseAll();
  });
  // Without a compiler at all nothing is assembled: the flat handset is drawn.
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    LitGame g;
    SimRender::SetCompiler(render::CompilerFound::NoLibrary);
    EXPECT_FALSE(CreateShaders(*g.device));
    EXPECT_TRUE(SimRender::CompiledSources().empty());
    SimRender::SetCompiler(render::CompilerFound::Ready);
    ReleaseAll();
  });
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    LitGame g;
    g.Recorder().FailCreationAfter(3);  // the three programs, then the taps' float texture
    EXPECT_FALSE(CreateShaders(*g.device));
    EXPECT_EQ(g.Lines().back(), "phone: the device has no float texture for the 3D phone's outline");
    ReleaseAll();
  });
}

TEST(Handset3D, TheTapsRingTheCentreAndReachFurtherAwayFromTheLight) {
  float taps[kTapCount][4];
  TapTable(taps);
  // Direction 0 (to the right), ring 6: 11.61 pixels out, weighed 1 - 0.3 x 0.55.
  EXPECT_EQ(taps[5][0], 12.0f);
  EXPECT_EQ(taps[5][1], 0.0f);
  EXPECT_NEAR(taps[5][2], 11.61f / 0.835f, 1e-3);
  // Direction 4 (up the screen: y is down), ring 1: 1.29 out.
  EXPECT_EQ(taps[24][0], 0.0f);
  EXPECT_EQ(taps[24][1], -1.0f);
  EXPECT_NEAR(taps[24][2], (1 + 10.61f / 36) / 0.751f, 1e-4);
  // Down and to the left (away from the light's side) the line is drawn thicker: its taps
  // stand for shorter distances than the same rings up and to the right.
  EXPECT_LT(taps[10 * 6 + 5][2], taps[2 * 6 + 5][2]);
  EXPECT_GT(taps[2 * 6 + 5][2], 11.61f);
  for (const auto& tap : taps) EXPECT_EQ(tap[3], 0.0f);

  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    ModelGame g;
    ASSERT_TRUE(g.DrawFrame(UpRight()));
    // The ink reads the same table as floats from its taps texture.
    render::Texture* texture = g.Recorder().Draws().back().state.textures[1];
    PixelLock lock;
    ASSERT_TRUE(lock.Level(texture, 0, render::Format::A32B32G32R32F, render::LockFlag::ReadOnly));
    ASSERT_EQ(lock.Width(), kTapCount);
    float stored[kTapCount][4], expected[kTapCount][4];
    std::memcpy(stored, lock.Row(0), sizeof stored);
    TapTable(expected);
    EXPECT_EQ(std::memcmp(stored, expected, sizeof stored), 0);
  });
}

TEST(Handset3D, TheWearIsTheSameForTheSameSeedAndStaysOnTheGlass) {
  const std::vector<float> once = WearValues(1.0f, HandsetPose::kScratchSeed, true);
  ASSERT_EQ(once.size(), size_t{kWearWidth} * kWearHeight);
  EXPECT_EQ(WearValues(1.0f, HandsetPose::kScratchSeed, true), once);
  EXPECT_NE(WearValues(1.0f, HandsetPose::kScratchSeed + 1, true), once);
  EXPECT_NE(WearValues(1.0f, HandsetPose::kScratchSeed, false), once);
  EXPECT_EQ(WearValues(5.0f, 7, false), WearValues(3.0f, 7, false)) << "more than 3 is 3";
  EXPECT_EQ(WearValues(0.0f, 0, true), WearValues(0.0f, 1, true)) << "seed 0 is seed 1";
  const std::vector<float> none = WearValues(0.0f, 9, true);
  EXPECT_TRUE(std::all_of(none.begin(), none.end(), [](float v) { return v == 0.0f; }));
  size_t marked = 0;
  for (uint32_t y = 0; y < kWearHeight; ++y) {
    for (uint32_t x = 0; x < kWearWidth; ++x) {
      const float v = once[size_t{y} * kWearWidth + x];
      if (v > 0) ++marked;
      // Nothing off the glass but what a splat at its very edge spills into the next texel.
      if (!InsideGlassShape(x + 0.5f, y + 0.5f) && !InsideGlassShape(x - 0.5f, y + 0.5f) &&
          !InsideGlassShape(x + 1.5f, y + 0.5f) && !InsideGlassShape(x + 0.5f, y - 0.5f) &&
          !InsideGlassShape(x + 0.5f, y + 1.5f)) {
        ASSERT_EQ(v, 0.0f) << x << ", " << y;
      }
    }
  }
  EXPECT_GT(marked, 10000u) << "scratches, scuffs and the corners' wear";
  // Worn most near the corners.
  EXPECT_GT(once[size_t{40} * kWearWidth + 40], once[size_t{512} * kWearWidth + 256]);
}

TEST(Handset3D, TheShapeOfTheGlassHasRoundedCorners) {
  EXPECT_TRUE(InsideGlassShape(256, 512));
  EXPECT_TRUE(InsideGlassShape(8, 512));
  EXPECT_FALSE(InsideGlassShape(7, 512));
  EXPECT_FALSE(InsideGlassShape(10, 10)) << "cut off by the corner's round";
  EXPECT_TRUE(InsideGlassShape(30, 30));
  EXPECT_FALSE(InsideGlassShape(505, 100));
}

TEST(Handset3D, ThePreparedHandsetHasItsScratchesForTheAmountAsked) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    LitGame g;
    HandsetPose pose;
    pose.scratchAmount = 0;
    ASSERT_TRUE(Prepare(g.game.Device().Address(), pose));
    const int textures = g.Recorder().LiveObjects(sim::RenderKind::Texture);
    pose.scratchAmount = 4;
    pose.scratchSeed = HandsetPose::kScratchSeed;
    ASSERT_TRUE(Prepare(g.game.Device().Address(), pose));
    EXPECT_EQ(g.Recorder().LiveObjects(sim::RenderKind::Texture), textures + 1);
    ASSERT_TRUE(BuildWearTexture(*g.device, 3, HandsetPose::kScratchSeed, true));
    EXPECT_EQ(g.Recorder().LiveObjects(sim::RenderKind::Texture), textures + 1) << "the same amount keeps it";
    EXPECT_FALSE(BuildWearTexture(*g.device, 0, HandsetPose::kScratchSeed, true));
    EXPECT_EQ(g.Recorder().LiveObjects(sim::RenderKind::Texture), textures);
    ReleaseAll();
  });
}

}  // namespace
}  // namespace Phone3DRendererTests
