// The model preview's picture in the simulated game, with the menu open on the Vehicles or
// Skin page: the generated box car (paint, a translucent pane, a copied and a shared
// texture, hidden damage and low-detail parts), the skinned ped (CPU skinning, generated
// normals, its bone basis, its idle animation rebuilding the batches), texture copies that
// fail, the player character's portrait rig and each way it can fail, and the panel showing
// the renderer's output.
//
// Index
//   [SECTION] Fixture
//   [SECTION] The car
//   [SECTION] The ped
//   [SECTION] Texture copies
//   [SECTION] The portrait rig
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "sim/SimMenuBackend.h"
#include "sim/SimRenderWare.h"
#include "tests/native/trainer/PageGame.h"
#include "tests/native/trainer/TrainerFixture.h"
#include "trainer/actions/PageSelections.h"
#include "trainer/preview/ModelPreview.h"
#include "trainer/preview/ModelPreviewScene.h"
#include "trainer/preview/PreviewRenderer.h"

using testsupport::PageGame;

namespace {

// [SECTION] Fixture

// sultan (560) has three paint sets, landstal (400) none; palette 0 is (10, 20, 30).
constexpr const char* kCarcols = "col\n10,20,30\n200,0,0\n0,200,0\n0,0,200\nend\ncar\nsultan, 1,2, 3,1, 2,3\nend\n";

std::function<void(sim::SimGame&)> Models(const std::function<void(sim::SimGame&)>& more = {}) {
  return [more](sim::SimGame& g) {
    testsupport::WriteCatalogueFiles(g);
    testsupport::WriteFile(g.Process().GameDir() + "data/carcols.dat", kCarcols);
    for (const int32_t id : {400, 560}) {
      g.RenderWare().SetModel(g.World().AddModel(id, HostAddress::ModelTypeVehicle, true), sim::SimModel::BoxCar());
    }
    g.RenderWare().SetModel(g.World().AddModel(7, HostAddress::ModelTypePed, true), sim::SimModel::SkinnedPed());
    if (more) more(g);
  };
}

const ModelPreviewState& Preview() { return ModelPreview::State(); }
const preview::Scene& Batches() { return ModelPreview::Scene().scene; }

void Show(PageGame& page, int32_t id, bool vehicle = true) {
  (vehicle ? PageSelections::Get().selectedVehicleId : PageSelections::Get().selectedSkinId) = id;
  page.game.RunFrames(12);
}

int ModelPreviewSceneCount(const std::vector<std::string>& lines, const std::string& part) {
  return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

// The batch whose vertices carry this colour, or null.
const preview::PreviewBatch* BatchColoured(uint32_t colour) {
  for (uint32_t i = 0; i < Batches().batchCount; ++i) {
    const preview::PreviewBatch& b = Batches().batches[i];
    if (!b.vertices.empty() && b.vertices[0].colour == colour) return &b;
  }
  return nullptr;
}

void ExpectNoFaults(PageGame& page, const char* how) {
  EXPECT_TRUE(page.game.Faults().empty()) << how << ": " << (page.game.Faults().empty() ? "" : page.game.Faults()[0]);
  EXPECT_TRUE(page.game.Device().Render().Faults().empty()) << how;
}

// [SECTION] The car

// Fresh game processes stay where the trainer's singletons, built once a run, and the hooks it
// patches into the game's code last as long as the process.
TEST(ModelPreviewScene, TheCarIsDrawnPaintedTexturedAndWithoutItsHiddenParts) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PageGame page("Vehicles", Models());
    Show(page, 560);
    ASSERT_TRUE(Preview().built);
    EXPECT_FALSE(Preview().failed);
    EXPECT_STREQ(Preview().status, "Original game paint");
    // Body: four paints and grey; windscreen and plate; wheel. Damage and low detail left out.
    EXPECT_EQ(Batches().batchCount, 8u);
    EXPECT_LT(Batches().boundsMax.z, 2.0f);
    const std::vector<std::string> lines = page.NewLines();
    EXPECT_EQ(ModelPreviewSceneCount(lines, "Preview paint: model 560 variation 1/3 palette 1,2,0,0"), 1);
    EXPECT_EQ(ModelPreviewSceneCount(lines, "Preview ready: vehicle 560, 8 material batches"), 1);
    EXPECT_EQ(ModelPreviewSceneCount(lines, "Preview material: model 560 texture plate native 1 RGBA 255,255,255,255 geometry 0x0 normals model"), 1);
    EXPECT_EQ(ModelPreviewSceneCount(lines, "Preview material: model 560 texture (solid) native 0 RGBA 120,160,200,110"), 1);
    // Primary (200, 0, 0) and secondary (0, 200, 0) replace their markers; the third and
    // fourth slots take palette 0.
    EXPECT_NE(BatchColoured(0xFFC80000), nullptr);
    EXPECT_NE(BatchColoured(0xFF00C800), nullptr);
    EXPECT_NE(BatchColoured(0xFF0A141E), nullptr);
    const preview::PreviewBatch* glass = BatchColoured(0x6E78A0C8);
    ASSERT_NE(glass, nullptr);
    EXPECT_TRUE(glass->translucent);
    // The wheel's texture is the game's own, one reference more; the plate's a copy with
    // its pixels turned into Direct3D's order.
    const std::vector<HostAddr> textures = page.game.RenderWare().Textures(Preview().clump);
    ASSERT_EQ(textures.size(), 2u);
    EXPECT_EQ(page.game.RenderWare().ExtraTextureReferences(textures[1]), 1);
    const render::Texture* plate = ModelPreview::Scene().textureCache.at(textures[0]);
    ASSERT_NE(plate, nullptr);
    const std::vector<uint32_t> pixels = sim::SimRender::Pixels(plate->levels[0].get());
    EXPECT_EQ(pixels[0], 0xFFC08020u);
    EXPECT_EQ(pixels[1], 0xFFFF0000u);
    // The panel shows the renderer's picture.
    ASSERT_NE(PreviewRenderer::OutputTexture(), nullptr);
    EXPECT_TRUE(sim::SimMenuBackend::DrewTexture(PreviewRenderer::OutputTexture()));
    EXPECT_EQ(page.game.RenderWare().LiveImages(), 0);
    ExpectNoFaults(page, "shown");

    // Leaving the page gives the textures and the device objects back, the clump next tick.
    page.Click("Player");
    page.game.RunFrames(3);
    EXPECT_EQ(page.game.RenderWare().ExtraTextureReferences(textures[1]), 0);
    EXPECT_EQ(PreviewRenderer::OutputTexture(), nullptr);
    EXPECT_EQ(page.game.World().LiveClumps(), 0);
    ExpectNoFaults(page, "left");
  });
}

TEST(ModelPreviewScene, EachNewBuildOfACarShowsItsNextPaintAndACarWithoutPaintsShowsPaletteZero) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PageGame page("Vehicles", Models());
    Show(page, 560);
    for (int i = 0; i < 3; ++i) {
      ModelPreview::Request("vehicle", 560);
      page.game.RunFrames(12);
    }
    const std::vector<std::string> lines = page.NewLines();
    const char* expected[] = {"variation 1/3 palette 1,2,0,0", "variation 2/3 palette 3,1,0,0",
                              "variation 3/3 palette 2,3,0,0", "variation 1/3 palette 1,2,0,0"};
    std::vector<std::string> seen;
    for (const std::string& l : lines) {
      if (l.find("Preview paint: model 560 ") != std::string::npos) seen.push_back(l.substr(l.find("variation")));
    }
    ASSERT_EQ(seen.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(seen[i], expected[i]);

    Show(page, 400);
    ASSERT_TRUE(Preview().built);
    EXPECT_EQ(ModelPreviewSceneCount(page.NewLines(), "Preview paint: model 400"), 0);
    // All four marker colours in palette colour 0.
    int painted = 0;
    for (uint32_t i = 0; i < Batches().batchCount; ++i) painted += Batches().batches[i].vertices[0].colour == 0xFF0A141E;
    EXPECT_EQ(painted, 4);
    ExpectNoFaults(page, "landstal");
  });
}

// [SECTION] The ped

TEST(ModelPreviewScene, APedIsSkinnedLitWithGeneratedNormalsTurnedUprightAndAnimated) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PageGame page("Skin", Models());
    Show(page, 7, false);
    ASSERT_TRUE(Preview().pedAnimReady);
    EXPECT_FALSE(Preview().failed);
    EXPECT_STREQ(Preview().status, "Idle stance");
    const std::vector<std::string> lines = page.NewLines();
    EXPECT_EQ(ModelPreviewSceneCount(lines, "Preview ped idle setup: model 7 default group ready 1"), 1);
    EXPECT_EQ(ModelPreviewSceneCount(lines, "Preview ready: ped 7, 1 material batches, CPU skinning, bone orientation"), 1);
    EXPECT_EQ(ModelPreviewSceneCount(lines, "normals generated"), 1);
    EXPECT_TRUE(ModelPreview::Scene().basis.valid);
    // Without the modulate flag the ped's colour is white; its own alpha stays.
    EXPECT_EQ(Batches().batches[0].vertices[0].colour, 0xFFFFFFFFu);
    // Generated normals are unit length.
    const preview::PreviewVertex& v = Batches().batches[0].vertices[0];
    EXPECT_NEAR(v.normal[0] * v.normal[0] + v.normal[1] * v.normal[1] + v.normal[2] * v.normal[2], 1.0f, 1e-4f);
    // The idle animation raises the head bone a little every tick; each render rebuilds.
    const float top = Batches().boundsMax.z;
    const preview::PreviewVertex* storage = Batches().batches[0].vertices.data();
    page.game.RunFrames(10);
    EXPECT_GT(Batches().boundsMax.z, top);
    EXPECT_EQ(Batches().batches[0].vertices.data(), storage);  // rebuilt in place
    const std::vector<std::string> calls = page.game.RenderWare().AnimationCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "BlendAnimation 0 3"), 1);
    EXPECT_EQ(ModelPreviewSceneCount(page.NewLines(), "Preview ready"), 1);  // one set of lines per scene
    ExpectNoFaults(page, "ped");
  });
}

TEST(ModelPreviewScene, APedWithoutOneOfItsBasisBonesKeepsItsWorldOrientation) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PageGame page("Skin", Models([](sim::SimGame& g) {
      sim::SimModel ped = sim::SimModel::SkinnedPed();
      ped.boneIds[6] = 33;  // no 32
      g.RenderWare().SetModel(g.World().AddModel(102, HostAddress::ModelTypePed, true), ped);
    }));
    Show(page, 102, false);
    EXPECT_EQ(ModelPreviewSceneCount(page.NewLines(), "bone orientation"), 0);
    EXPECT_EQ(ModelPreviewSceneCount(page.NewLines(), "Preview ready: ped 102, 1 material batches, CPU skinning"), 1);
    EXPECT_FALSE(ModelPreview::Scene().basis.valid);
  });
}

// [SECTION] Texture copies

sim::SimModel PedWithCopiedTexture() {
  sim::SimModel ped = sim::SimModel::SkinnedPed();
  ped.atomics[0].materials[0].deviceTexture = false;
  return ped;
}

TEST(ModelPreviewScene, AFailedCopyIsLoggedOnceAndKeptButAMissingImageIsTriedAgain) {
  struct Case {
    const char* name;
    std::function<void(sim::SimRenderWare&)> fail;
    int logged;
    bool textureLater;  // a later rebuild of the same scene has the copy
  };
  const Case cases[] = {
      {"the raster cannot be read", [](sim::SimRenderWare& rw) { rw.FailImageFromRaster(); }, 1, false},
      {"no image", [](sim::SimRenderWare& rw) { rw.FailImageCreate(); }, 0, true},
  };
  for (const Case& c : cases) {
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([&c] {
      PageGame page("Skin", Models([](sim::SimGame& g) {
        g.RenderWare().SetModel(g.World().AddModel(102, HostAddress::ModelTypePed, true), PedWithCopiedTexture());
      }));
      c.fail(page.game.RenderWare());
      Show(page, 102, false);
      page.game.RunFrames(5);  // rebuilt on every tick
      EXPECT_EQ(ModelPreviewSceneCount(page.NewLines(), "Preview texture copy failed: torso, raster 4x4 depth 32 format 0x5"), c.logged)
          << c.name;
      EXPECT_EQ(Batches().batches[0].texture != nullptr, c.textureLater) << c.name;
      EXPECT_EQ(page.game.RenderWare().LiveImages(), 0) << c.name;
      ExpectNoFaults(page, c.name);
    });
  }
}

// [SECTION] The portrait rig

// CJ (model 0) is the player; his clump is the skinned ped. The Skin page starts on a model
// that does not exist, so that nothing is built before the test asks for CJ.
std::function<void(sim::SimGame&)> WithCj(const std::function<void(sim::SimGame&, sim::SimModel&)>& change = {}) {
  return Models([change](sim::SimGame& g) {
    PageSelections::Get().selectedSkinId = 999;
    sim::SimModel cj = sim::SimModel::SkinnedPed();
    if (change) change(g, cj);
    g.World().AddModel(0, HostAddress::ModelTypePed, true);
    g.RenderWare().Build(g.World().PlayerClump(), cj);
  });
}

TEST(ModelPreviewScene, CjIsShownThroughAClonePosedByThePreviewAlone) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PageGame page("Skin", WithCj());
    const HostAddr player = page.game.World().PlayerClump();
    const HostAddr playerSkeleton = page.game.RenderWare().Hierarchy(player);
    const int clumps = 0;  // the world's instances and clones
    Show(page, 0, false);
    ASSERT_TRUE(Preview().portraitRig);
    ASSERT_NE(Preview().clump, 0u);
    EXPECT_NE(Preview().clump, player);
    EXPECT_FALSE(Preview().failed);
    EXPECT_EQ(page.game.World().LiveClumps(), clumps + 1);
    // The clone's blend data starts at the origin: all nine offsets but the root's differ.
    EXPECT_EQ(ModelPreviewSceneCount(page.NewLines(), "portrait rig: preserved 9 rest offsets, 8 corrected"), 1);
    EXPECT_GT(page.game.RenderWare().ShoulderCorrections(), 0);
    EXPECT_NE(page.game.RenderWare().Hierarchy(Preview().clump), playerSkeleton);
    EXPECT_GT(Batches().batchCount, 0u);
    page.Click("Player");
    page.game.RunFrames(3);
    EXPECT_EQ(page.game.World().LiveClumps(), clumps);
    const std::vector<std::string> calls = page.game.RenderWare().AnimationCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ResetHierarchy"), 1);
    ExpectNoFaults(page, "rig");
  });
}

TEST(ModelPreviewScene, ARigFailingAtAnyStepKeepsItsCloneUntilReleasedAndShowsNoClump) {
  struct Case {
    const char* name;
    std::function<void(sim::SimRenderWare&)> fail;
    bool attached;
    int animations;  // the animation the hierarchy's interpolator took stays (docs/trainer.md)
  };
  const Case cases[] = {
      {"no clone", [](sim::SimRenderWare& rw) { rw.FailClone(); }, false, 0},
      {"the source's skeleton", [](sim::SimRenderWare& rw) { rw.CloneSharesHierarchy(); }, false, 0},
      {"no animation", [](sim::SimRenderWare& rw) { rw.FailCreateAnimation(); }, false, 0},
      {"the animation not taken", [](sim::SimRenderWare& rw) { rw.FailSetAnimation(); }, false, 0},
      {"a bone fewer", [](sim::SimRenderWare& rw) { rw.CloneDropsBone(); }, true, 1},
      {"a bone id missing", [](sim::SimRenderWare& rw) { rw.CloneRenamesBone(22); }, true, 1},
      {"no idle stance", [](sim::SimRenderWare& rw) { rw.FailBlend(); }, true, 1},
  };
  for (const Case& c : cases) {
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([&c] {
      PageGame page("Skin", WithCj());
      const int clumps = 0;
      c.fail(page.game.RenderWare());
      Show(page, 0, false);
      EXPECT_STREQ(Preview().status, "Model cannot create a preview clump") << c.name;
      EXPECT_TRUE(Preview().failed) << c.name;
      // The failure released the rig at once: the clone is gone; an animation the rig could
      // not hand over is destroyed.
      EXPECT_EQ(page.game.World().LiveClumps(), clumps) << c.name;
      EXPECT_EQ(page.game.RenderWare().LiveAnimations(), c.animations) << c.name;
      const std::vector<std::string> calls = page.game.RenderWare().AnimationCalls();
      EXPECT_EQ(std::count(calls.begin(), calls.end(), "ResetHierarchy"), c.attached ? 1 : 0) << c.name;
      ExpectNoFaults(page, c.name);
    });
  }
}

TEST(ModelPreviewScene, WithoutAllSixShoulderBonesTheRigAnimatesUncorrected) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PageGame page("Skin", WithCj([](sim::SimGame&, sim::SimModel& cj) { cj.boneIds[7] = 303; }));  // no 301
    Show(page, 0, false);
    EXPECT_FALSE(Preview().failed);
    EXPECT_TRUE(Preview().pedAnimReady);
    EXPECT_EQ(page.game.RenderWare().ShoulderCorrections(), 0);
  });
}

TEST(PortraitRigParts, RestOffsetsAreCopiedByBoneId) {
  using PortraitRig::BlendBone;
  const BlendBone source[3] = {{1, {1, 2, 3}}, {2, {4, 5, 6}}, {5, {0, 0, 0}}};
  struct Case {
    const char* name;
    std::vector<BlendBone> clone;
    uint32_t sourceCount;
    bool copied;
    int changed;
  };
  const Case cases[] = {
      {"in another order", {{5, {9, 9, 9}}, {1, {1, 2, 3}}, {2, {0, 0, 0}}}, 3, true, 2},
      {"all equal already", {{1, {1, 2, 3}}, {2, {4, 5, 6}}, {5, {0, 0, 0}}}, 3, true, 0},
      {"a bone id the source lacks", {{1, {0, 0, 0}}, {2, {0, 0, 0}}, {7, {0, 0, 0}}}, 3, false, 0},
      {"counts differ", {{1, {0, 0, 0}}, {2, {0, 0, 0}}}, 3, false, 0},
      {"no bones", {}, 0, false, 0},
  };
  for (const Case& c : cases) {
    std::vector<BlendBone> clone = c.clone;
    int changed = -1;
    EXPECT_EQ(PortraitRig::CopyRestOffsets(source, c.sourceCount, clone.data(), static_cast<uint32_t>(clone.size()), changed),
              c.copied)
        << c.name;
    if (!c.copied) continue;
    EXPECT_EQ(changed, c.changed) << c.name;
    for (const BlendBone& bone : clone) {
      const BlendBone& from = *std::find_if(source, source + 3, [&](const BlendBone& s) { return s.id == bone.id; });
      EXPECT_TRUE(std::equal(bone.offset, bone.offset + 3, from.offset)) << c.name;
    }
  }
}

TEST(PortraitRigParts, ShoulderBonesNeedAllSixInsideTheSkeleton) {
  const int32_t all[6] = {0, 1, 2, 3, 4, 5};
  const int32_t missing[6] = {0, 1, -1, 3, 4, 5};
  const int32_t outside[6] = {0, 1, 2, 3, 4, 6};
  EXPECT_TRUE(PortraitRig::HasShoulderBones(all, 6));
  EXPECT_FALSE(PortraitRig::HasShoulderBones(missing, 6));
  EXPECT_FALSE(PortraitRig::HasShoulderBones(outside, 6));
}

}  // namespace
