// The model preview's control side in the simulated game, with the menu open on the
// Vehicles or Skin page: a selection that rests 180 ms streams, the status of each way a
// request ends (the 10000 ms limits to the millisecond), an instance that is no clump, and
// the references, pushes and clumps given back on every way out.
//
// Index
//   [SECTION] Fixture
//   [SECTION] Requests and streaming
//   [SECTION] Releases
//   [SECTION] The panel
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "tests/native/trainer/PageGame.h"
#include "tests/native/trainer/TrainerFixture.h"
#include "trainer/actions/PageSelections.h"
#include "trainer/preview/ModelPreview.h"

using testsupport::PageGame;

namespace {

// [SECTION] Fixture

constexpr uint32_t kFrameMs = 10;

// A record whose instances are dressed as the game's would be (a box car, a skinned
// figure): a clump with nothing to draw is a preview that fails.
void AddDressedModel(sim::SimGame& g, int32_t id, uint8_t type, bool loaded = false) {
  const bool vehicle = type == HostAddress::ModelTypeVehicle;
  g.RenderWare().SetModel(g.World().AddModel(id, type, loaded), vehicle ? sim::SimModel::BoxCar() : sim::SimModel::SkinnedPed());
}

// The catalogue's vehicles 400, 411 and 560 as vehicle records, its characters 7 and 102
// as ped records; none loaded, streamed after the delays given.
std::function<void(sim::SimGame&)> ModelPreviewModels(uint32_t modelDelay = 0, uint32_t txdDelay = 0,
                                           const std::function<void(sim::SimGame&)>& more = {}) {
  return [=](sim::SimGame& g) {
    testsupport::WriteCatalogueFiles(g);
    for (const int32_t id : {400, 411, 560}) AddDressedModel(g, id, HostAddress::ModelTypeVehicle);
    for (const int32_t id : {7, 102}) AddDressedModel(g, id, HostAddress::ModelTypePed);
    g.World().SetStreamingDelay(modelDelay, txdDelay);
    g.SetFrameTime(kFrameMs);
    if (more) more(g);
  };
}

const ModelPreviewState& PreviewState() { return ModelPreview::State(); }

// Frames until the clock reaches at (a frame's tick and panel run at the clock's new time).
void RunUntil(PageGame& page, uint64_t at) {
  while (page.game.Clock().Ticks() + kFrameMs <= at) page.game.RunFrame();
  if (page.game.Clock().Ticks() < at) {
    page.game.SetFrameTime(static_cast<uint32_t>(at - page.game.Clock().Ticks()));
    page.game.RunFrame();
    page.game.SetFrameTime(kFrameMs);
  }
}

// The selection changed to id as between frames, and the frame whose panel sees it; its
// request time is the clock's now.
uint64_t Select(PageGame& page, int32_t id, bool vehicle = true) {
  (vehicle ? PageSelections::Get().selectedVehicleId : PageSelections::Get().selectedSkinId) = id;
  page.game.RunFrame();
  EXPECT_EQ(PreviewState().requestTime, page.game.Clock().Ticks());
  return page.game.Clock().Ticks();
}

void ExpectBalanced(PageGame& page, int clumps, int references, int32_t id, const char* how) {
  EXPECT_EQ(page.game.World().LiveClumps(), clumps) << how;
  EXPECT_EQ(page.game.World().LiveAtomics(), 0) << how;
  EXPECT_EQ(page.game.World().ModelReferences(id), references) << how;
  EXPECT_EQ(page.game.Textures().Current().depth, 0) << how;
  EXPECT_TRUE(page.game.Faults().empty()) << how << ": " << (page.game.Faults().empty() ? "" : page.game.Faults()[0]);
}

// [SECTION] Requests and streaming

// Fresh game processes stay where the trainer's singletons, built once a run, and the hooks it
// patches into the game's code last as long as the process.
TEST(ModelPreview, ASelectionStreamsOnlyOnceItRests180Milliseconds) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PageGame page("Vehicles", ModelPreviewModels(1000000));
    // Keyboard scrolling: a new row every 170 ms never streams.
    uint64_t since = 0;
    for (int i = 0; i < 6; ++i) {
      since = Select(page, i % 2 ? 411 : 560);
      RunUntil(page, since + 170 - kFrameMs);  // the next row's frame comes at 170 ms
    }
    EXPECT_TRUE(page.game.World().RequestedModels().empty());
    RunUntil(page, since + 179);
    EXPECT_TRUE(page.game.World().RequestedModels().empty());
    RunUntil(page, since + 180);
    EXPECT_EQ(page.game.World().RequestedModels(), std::vector<int32_t>{411});
    EXPECT_STREQ(PreviewState().status, "Loading game model...");
  });
}

TEST(ModelPreview, EachWayARequestEndsSaysSo) {
  struct Case {
    const char* name;
    int32_t id;
    std::function<void(sim::SimGame&)> arrange;
    uint64_t at;  // ms after the request
    const char* status;  // null: built
    bool failed;
    bool streamed;  // the game was asked for the model
  };
  const auto txd = [](uint32_t modelDelay, uint32_t txdDelay, bool never) {
    return ModelPreviewModels(modelDelay, txdDelay, [never](sim::SimGame& g) {
      const int slot = g.Textures().AddSlot("sultan");
      g.World().SetModelTxd(560, static_cast<int16_t>(slot));
      if (never) g.World().SetTxdNeverLoads(slot);
    });
  };
  const Case cases[] = {
      {"no record", 999, ModelPreviewModels(), 200, "Choose a valid model from the list", true, false},
      {"a ped record asked as a vehicle", 102, ModelPreviewModels(), 200, "Choose a valid model from the list", true, false},
      // Streaming starts at the first request, 180 ms after the selection.
      {"the model at 10000 ms", 560, ModelPreviewModels(9820), 10000, nullptr, false, true},
      {"the model not by 10000 ms", 560, ModelPreviewModels(1000000), 10000, "Loading game model...", false, true},
      {"the model not by 10001 ms", 560, ModelPreviewModels(1000000), 10001, "Model did not stream. Select it again to retry.",
       true, true},
      {"the textures not yet", 560, txd(0, 1000000, false), 5000, "Loading model textures...", false, true},
      {"the textures at 10000 ms", 560, txd(0, 9810, false), 10000, nullptr, false, true},
      {"the textures not by 10000 ms", 560, txd(0, 0, true), 10000, "Loading model textures...", false, true},
      {"the textures not by 10001 ms", 560, txd(0, 0, true), 10001,
       "Model textures did not stream. Select it again to retry.", true, true},
  };
  for (const Case& c : cases) {
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([&c] {
      PageGame page("Vehicles", c.arrange);
      const uint64_t since = Select(page, c.id);
      RunUntil(page, since + c.at);
      if (c.status) {
        EXPECT_STREQ(PreviewState().status, c.status) << c.name;
      }
      EXPECT_EQ(PreviewState().builtId, c.status ? -1 : c.id) << c.name;
      EXPECT_EQ(PreviewState().failed, c.failed) << c.name << ": " << PreviewState().status;
      EXPECT_EQ(!page.game.World().RequestedModels().empty(), c.streamed) << c.name;
      EXPECT_TRUE(page.game.Faults().empty()) << c.name;
    });
  }
}

TEST(ModelPreview, AModelThatStreamsInIsHeldWithOneReferenceAndItsOwnDictionaryCurrentWhileMade) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    int slot = -1;
    PageGame page("Vehicles", ModelPreviewModels(50, 20, [&slot](sim::SimGame& g) {
      slot = g.Textures().AddSlot("sultan");
      g.World().SetModelTxd(560, static_cast<int16_t>(slot));
    }));
    const uint64_t since = Select(page, 560);
    RunUntil(page, since + 400);
    EXPECT_EQ(PreviewState().builtId, 560);
    EXPECT_NE(PreviewState().clump, 0u);
    EXPECT_FALSE(PreviewState().failed) << PreviewState().status;
    EXPECT_EQ(page.game.World().RequestedTxds().front(), slot);
    const sim::SimTextures::CurrentStack current = page.game.Textures().Current();
    EXPECT_EQ(current.pushes, 1);
    EXPECT_EQ(current.sets, 1);
    ExpectBalanced(page, 1, 1, 560, "built");
  });
}

TEST(ModelPreview, AnInstanceThatIsNoClumpIsDestroyedBeforeTheFailureOnEveryTry) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PageGame page("Vehicles", ModelPreviewModels(0, 0, [](sim::SimGame& g) {
      g.World().AddModel(411, HostAddress::ModelTypeVehicle, true);
      g.World().SetModelInstance(411, sim::SimWorld::Instance::Atomic);
    }));
    Select(page, 411);
    page.game.RunFrames(20);
    EXPECT_STREQ(PreviewState().status, "Model cannot create a preview clump");
    EXPECT_TRUE(PreviewState().failed);
    ExpectBalanced(page, 0, 0, 411, "first try");
    page.Click("Retry");
    page.game.RunFrames(20);
    EXPECT_TRUE(PreviewState().failed);
    ExpectBalanced(page, 0, 0, 411, "after Retry");
  });
}

TEST(ModelPreview, RetryAClickOnTheShownRowAndInvalidateLoadAgain) {
  struct Case {
    const char* name;
    std::function<void(PageGame&)> reload;
  };
  const Case cases[] = {
      {"Retry", [](PageGame& p) { p.Click("Retry"); }},
      {"the shown row clicked", [](PageGame& p) { p.Click("##model"); }},
      {"Invalidate", [](PageGame&) { ModelPreview::Invalidate(); }},
  };
  for (const Case& c : cases) {
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([&c] {
      // Streaming refuses 560 until it is allowed: the first request fails.
      PageGame page("Vehicles", ModelPreviewModels(0, 0, [](sim::SimGame& g) { g.World().SetModelNeverLoads(560); }));
      const uint64_t since = Select(page, 560);
      RunUntil(page, since + 10010);
      ASSERT_TRUE(PreviewState().failed) << c.name;
      AddDressedModel(page.game, 560, HostAddress::ModelTypeVehicle, true);
      page.game.RunFrames(30);
      EXPECT_TRUE(PreviewState().failed) << c.name << ": nothing is retried unasked";
      if (std::strcmp(c.name, "the shown row clicked") == 0) {
        page.Click("##g_vehicleFilter");
        page.Type("sultan");  // the search leaves the one row to click
      }
      c.reload(page);
      page.game.RunFrames(30);
      EXPECT_FALSE(PreviewState().failed) << c.name << ": " << PreviewState().status;
      EXPECT_EQ(PreviewState().builtId, 560) << c.name;
      ExpectBalanced(page, 1, 1, 560, c.name);
    });
  }
}

// [SECTION] Releases

TEST(ModelPreview, EveryWayOutGivesTheClumpAndTheReferenceBack) {
  struct Case {
    const char* name;
    std::function<void(PageGame&)> leave;
    int clumps;      // live afterwards
    int references;  // on model 102
  };
  const Case cases[] = {
      {"a new id", [](PageGame& p) { Select(p, 7, false); }, 1, 0},
      {"the same id of the other kind",
       [](PageGame& p) {
         PageSelections::Get().selectedVehicleId = 102;
         p.Click("Vehicles");
       },
       0, 0},
      {"retry", [](PageGame&) { ModelPreview::Request("ped", 102); }, 1, 1},
      {"the menu closed", [](PageGame& p) { p.AltZ(); }, 0, 0},
      {"the panel not drawn", [](PageGame& p) { p.Click("Player"); }, 0, 0},
      {"invalidate", [](PageGame&) { ModelPreview::Invalidate(); }, 1, 1},
  };
  for (const Case& c : cases) {
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([&c] {
      PageGame page("Skin", ModelPreviewModels(20));
      Select(page, 102, false);
      page.game.RunFrames(30);
      ASSERT_EQ(PreviewState().builtId, 102) << c.name;
      ExpectBalanced(page, 1, 1, 102, c.name);
      c.leave(page);
      page.game.RunFrames(2);
      if (c.references == 0) ExpectBalanced(page, 0, 0, 102, c.name);
      page.game.RunFrames(30);
      ExpectBalanced(page, c.clumps, c.references, 102, c.name);
    });
  }
}

// [SECTION] The panel

TEST(ModelPreview, ThePanelIsASquareOfTheSmallerSideAndNeverBelow80) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PageGame page("Vehicles", ModelPreviewModels());
    const sim::SimMenuItems::Item square = page.Item("##model-orbit");
    const float side = square.right - square.left;
    EXPECT_EQ(side, square.bottom - square.top);
    EXPECT_GE(side, 80.0f);
  });
}

TEST(ModelPreview, DraggingTurnsTheViewAndStopsRotationResetViewTurnsItBack) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PageGame page("Vehicles", ModelPreviewModels());
    const float yaw = PreviewState().yaw;
    page.game.RunFrames(10);
    // Rotation never passes 0.05 s a frame, however long the frame.
    page.game.SetFrameTime(1000);
    const float before = PreviewState().yaw;
    page.game.RunFrame();
    EXPECT_NEAR(PreviewState().yaw - before, 0.05f * 0.45f, 1e-5f);
    page.game.SetFrameTime(kFrameMs);
    EXPECT_GT(PreviewState().yaw, yaw);

    const sim::SimMenuItems::Item square = page.Item("##model-orbit");
    page.MoveTo(square.CentreX(), square.CentreY());
    page.game.RunFrame();
    page.game.Input().Send(WindowMessage::LButtonDown);
    page.game.RunFrame();
    const float pitch = PreviewState().pitch;
    page.MoveTo(square.CentreX() + 20, square.CentreY() + 1000);
    page.game.RunFrame();
    page.game.Input().Send(WindowMessage::LButtonUp);
    page.game.RunFrame();
    EXPECT_FALSE(PreviewState().autoRotate);
    EXPECT_EQ(PreviewState().pitch, 1.3f) << "kept in -1.3 to 1.3, from " << pitch;
    const float still = PreviewState().yaw;
    page.game.RunFrames(5);
    EXPECT_EQ(PreviewState().yaw, still);

    page.Click("Reset view");
    EXPECT_TRUE(PreviewState().autoRotate);
    EXPECT_NEAR(PreviewState().pitch, 0.35f, 1e-6f);
  });
}

TEST(ModelPreview, TheWheelOverTheSquareZoomsWithinItsBoundsAndDoesNotScrollThePage) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PageGame page("Vehicles", ModelPreviewModels());
    const sim::SimMenuItems::Item square = page.Item("##model-orbit");
    page.MoveTo(square.CentreX(), square.CentreY());
    page.game.RunFrame();
    const float scroll = PageGame::Window()->Scroll.y;
    const auto wheel = [&page](int notches) {
      const auto delta = static_cast<uint16_t>(static_cast<int16_t>(notches * WindowMessage::WheelDelta));
      page.game.Input().Send(WindowMessage::MouseWheel, static_cast<uintptr_t>(delta) << 16);
      page.game.RunFrame();
      page.game.RunFrame();
    };
    wheel(-2);
    EXPECT_NEAR(PreviewState().zoom, 1.24f, 1e-5f);
    wheel(-30);
    EXPECT_EQ(PreviewState().zoom, 2.5f);
    wheel(30);
    EXPECT_EQ(PreviewState().zoom, 0.65f);
    EXPECT_EQ(PageGame::Window()->Scroll.y, scroll);
  });
}

}  // namespace
