// The effects that hold while their flags are on, applied by the last stage of the tick in
// a started trainer, and the character change it carries out: God Mode's hold on the
// fire-proof flag and its release, health held at 100, a falling player frozen, the
// ammunition kept, each refusal of a character change with its text, and the calls a change
// to CJ and to another character make, in order. Also the model table's lookup on its own.
//
// Index
//   [SECTION] The held effects
//   [SECTION] The character change
//   [SECTION] The model table
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/GameOperations.h"
#include "host/HostTable.h"
#include "tests/native/trainer/TrainerFixture.h"
#include "trainer/actions/PageSelections.h"
#include "trainer/actions/PersistentEffects.h"
#include "trainer/catalogues/GameModels.h"
#include "trainer/menu/TrainerMenu.h"

using testsupport::StartedTrainer;

namespace {

// [SECTION] The held effects

uint8_t FireProof(sim::SimGame& game) {
  // Reads the byte straight from the player's info, so the tests see what the game would see and
  // not what the trainer remembers.
  return game.Peek8(game.World().PlayerInfo() + HostOffset::PlayerInfoFireProof);
}

// Fresh game processes stay where the trainer's singletons, built once a run, and the hooks it
// patches into the game's code last as long as the process.
TEST(PersistentEffects, GodModeHoldsFireProofAndPutsBackWhatWasThere) {
  // A sequence of God Mode per tick, and the flag the game shows after each.
  struct Case {
    // Both lists have one element per tick, and expected[i] is the flag after the frame that ran
    // with godMode[i].
    const char* name;
    uint8_t original;
    std::vector<bool> godMode;
    std::vector<uint8_t> expected;
  };
  // The release must give back the value found when the hold began, not simply clear the flag:
  // with 1 there before, it stays 1. In the three-tick row the second and third ticks find the 1
  // that the hold itself wrote; taking that for the original would leave 1 at the end instead of
  // 0. The on-again row shows that the original is taken afresh for each hold.
  const Case cases[] = {
      {"off before, on then off", 0, {true, false}, {1, 0}},
      {"on before, on then off", 1, {true, false}, {1, 1}},
      {"held for three ticks: the 1 written is not remembered", 0, {true, true, true, false}, {1, 1, 1, 0}},
      {"on, off, on again, off", 0, {true, false, true, false}, {1, 0, 1, 0}},
      {"never on: left alone", 1, {false, false}, {1, 1}},
  };
  for (const Case& c : cases) {
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([&c] {
      StartedTrainer trainer;
      // Set before the first frame with God Mode on, since that frame is where the hold takes the
      // value to put back.
      trainer.game.Poke8(trainer.game.World().PlayerInfo() + HostOffset::PlayerInfoFireProof, c.original);
      for (size_t i = 0; i < c.godMode.size(); ++i) {
        PersistentFlags::Get().godMode = c.godMode[i];
        trainer.game.RunFrame();
        EXPECT_EQ(FireProof(trainer.game), c.expected[i]) << c.name << ", tick " << i;
      }
    });
  }
}

TEST(PersistentEffects, TheDisablePathPutsTheFireProofFlagBack) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer trainer;
    PersistentFlags::Get().godMode = true;
    trainer.game.RunFrame();
    ASSERT_EQ(FireProof(trainer.game), 1);
    // The flag is checked straight after this call and before another frame, so the release must
    // happen inside Disable and not wait for a tick that may no longer apply the effects.
    TrainerMenu::Disable();
    EXPECT_EQ(FireProof(trainer.game), 0) << "not left on for the session, where a save could keep it";
    // One more frame shows that nothing sets the flag again once the trainer is disabled.
    trainer.game.RunFrame();
    EXPECT_EQ(FireProof(trainer.game), 0);
  });
}

TEST(PersistentEffects, GodModeAloneHoldsHealthAndArmourAtFull) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer trainer;
    sim::SimWorld& world = trainer.game.World();
    world.SetPlayerHealth(30.0f);
    world.SetPlayerArmour(5.0f);
    // A frame with every flag off comes first, to show that the later 100 is due to God Mode and
    // not to the trainer merely running.
    trainer.game.RunFrame();
    EXPECT_EQ(world.PlayerHealth(), 30.0f) << "nothing held while every flag is off";
    PersistentFlags::Get().godMode = true;
    trainer.game.RunFrame();
    EXPECT_EQ(world.PlayerHealth(), 100.0f);
    EXPECT_EQ(world.PlayerArmour(), 100.0f);
  });
}

TEST(PersistentEffects, FreezeHoldsAFallingPlayerStill) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer trainer;
    sim::SimWorld& world = trainer.game.World();
    PersistentFlags::Get().freezePlayer = true;
    // The position is given here together with the flag, as the hold returns the player to this
    // stored place and not to wherever he is at the tick.
    PersistentFlags::Get().freezePosition = {100.0f, 200.0f, 50.0f};
    for (int tick = 0; tick < 5; ++tick) {
      // The player is put lower each time, at 47 on the first tick and 35 on the fifth, as if the
      // fall had gone on, and every frame must bring him back to 50.
      world.SetPlayerPosition(100.0f, 200.0f, 50.0f - 3.0f * static_cast<float>(tick + 1));
      // The speed has to be cleared as well as the position: with -2.5 left in place the player
      // would go on falling between ticks.
      world.SetMoveSpeed(world.PlayerPed(), 0.0f, 0.0f, -2.5f);
      trainer.game.RunFrame();
      const GameVector at = Host::EntityPosition(world.PlayerPed());
      const GameVector speed = Host::MoveSpeed(world.PlayerPed());
      EXPECT_EQ(at.z, 50.0f) << "tick " << tick;
      EXPECT_EQ(speed.z, 0.0f) << "tick " << tick;
    }
  });
}

TEST(PersistentEffects, InfiniteAmmoFillsTheHeldWeaponAndNeverWantedClearsEveryTick) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer trainer;
    sim::SimWorld& world = trainer.game.World();
    world.SetPlayerWeapon(2, 22, 17);
    // A second weapon outside the active slot, whose 4 rounds must stay as they are.
    world.SetPlayerWeapon(3, 25, 4);
    world.SetActiveWeaponSlot(2);
    PersistentFlags::Get().infiniteAmmo = true;
    PersistentFlags::Get().neverWanted = true;
    // The call list covers the whole run, so its length is noted here and only the calls of the
    // next two frames are compared.
    const size_t before = world.CheatCalls().size();
    trainer.game.RunFrame();
    trainer.game.RunFrame();
    EXPECT_EQ(world.PlayerWeapons()[2].totalAmmo, 9999u);
    EXPECT_EQ(world.PlayerClipAmmo(2), 9999u);
    EXPECT_EQ(world.PlayerWeapons()[3].totalAmmo, 4u) << "only the slot held";
    const std::vector<std::string> calls = world.CheatCalls();
    // Two frames give two calls although the test never raises a wanted level, so the clearing
    // does not depend on there being one.
    EXPECT_EQ(std::vector<std::string>(calls.begin() + static_cast<std::ptrdiff_t>(before), calls.end()),
              (std::vector<std::string>{"Clear Wanted", "Clear Wanted"}));
  });
}

// [SECTION] The character change

constexpr int32_t kBallas = 102;
// Serves both as the car the player sits in and as a model that exists but is no character.
constexpr int32_t kInfernus = 411;

TEST(CharacterChange, EachRefusalSaysWhyAndConsumesTheRequest) {
  struct Case {
    const char* name;
    int32_t model;
    std::function<void(sim::SimGame&)> arrange;
    std::string status;
    std::vector<std::string> calls;  // of the models and the player's model
  };
  const std::string onFoot = "Stand on foot before changing character.";
  const std::string unavailable = "That character is unavailable.";
  // The rows with no calls must be refused before any model is requested. The model that does not
  // load is the exception: it was requested, so it has to be marked deletable again, but the
  // player's own object is never deleted. Id 5000 has no record and 20000 lies past the table, and
  // both get the same text.
  const Case cases[] = {
      {"driving", kBallas,
       [](sim::SimGame& g) { g.World().SeatPlayer(g.World().SpawnVehicle(kInfernus, 0, 0, 0)); }, onFoot, {}},
      {"dead", kBallas, [](sim::SimGame& g) { g.World().SetPlayerHealth(0.0f); }, onFoot, {}},
      {"no clump", kBallas,
       [](sim::SimGame& g) { g.Poke32(g.World().PlayerPed() + HostOffset::EntityRwObject, 0); }, onFoot, {}},
      {"a vehicle's model", kInfernus, {}, unavailable, {}},
      {"no record for the id", 5000, {}, unavailable, {}},
      {"past the table", 20000, {}, unavailable, {}},
      {"CJ without player data", 0, [](sim::SimGame& g) { g.World().SetPlayerClothes(false, true); },
       "CJ clothing data is unavailable.", {}},
      {"CJ without a clothes description", 0, [](sim::SimGame& g) { g.World().SetPlayerClothes(true, false); },
       "CJ clothing data is unavailable.", {}},
      {"a model that does not load", kBallas,
       [](sim::SimGame& g) { g.World().SetModelNeverLoads(kBallas); }, "Character did not load. Try again.",
       {"RequestModel 102 2", "LoadAllRequestedModels", "SetModelDeletable 102"}},
  };
  for (const Case& c : cases) {
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([&c] {
      StartedTrainer trainer;
      sim::SimWorld& world = trainer.game.World();
      world.AddModel(kBallas, HostAddress::ModelTypePed);
      world.AddModel(kInfernus, HostAddress::ModelTypeVehicle, true);
      // Runs after the trainer has started and the models are in place, and before the request, so
      // the tick that handles the request finds this state.
      if (c.arrange) c.arrange(trainer.game);
      CharacterChange::Request(world.PlayerPed(), c.model);
      trainer.game.RunFrame();
      EXPECT_EQ(CharacterChange::Status(), c.status) << c.name;
      // -1 means that no request is waiting. A refusal clears it, so the change is not tried again
      // by itself on a later tick.
      EXPECT_EQ(CharacterChange::Pending(), -1) << c.name << ": consumed";
      EXPECT_EQ(world.ModelCalls(), c.calls) << c.name;
      EXPECT_EQ(world.PlayerModel(), 0) << c.name << ": the player is left as he was";
    });
  }
}

TEST(CharacterChange, AnotherCharacterThenBackToCjInTheGamesOrder) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer trainer;
    sim::SimWorld& world = trainer.game.World();
    world.AddModel(kBallas, HostAddress::ModelTypePed);
    // Request only records the model and sets the status; the change itself is made by the next
    // frame's tick.
    CharacterChange::Request(0, kBallas);
    EXPECT_EQ(CharacterChange::Status(), "Applying character...");
    trainer.game.RunFrame();
    // The order matters: the new model is loaded before the player's object is deleted, so a
    // failed load leaves him as he was. The old object goes before the new index is set, and the
    // model is released only once the player uses it.
    EXPECT_EQ(world.ModelCalls(), (std::vector<std::string>{"RequestModel 102 2", "LoadAllRequestedModels",
                                                            "DeleteRwObject", "SetModelIndex 102",
                                                            "SetModelDeletable 102"}));
    EXPECT_EQ(world.PlayerModel(), kBallas);
    // The old object was deleted on the way, so a clump that is not null shows that the change
    // gave the player a new one.
    EXPECT_NE(world.PlayerClump(), 0u);
    EXPECT_EQ(CharacterChange::Status(), "Character applied.");
    EXPECT_EQ(PageSelections::Get().selectedSkinId, kBallas);

    // Marks where the first change's calls end, so the way back is compared on its own.
    const size_t before = world.ModelCalls().size();
    CharacterChange::Request(0, 0);
    trainer.game.RunFrame();
    const std::vector<std::string> calls = world.ModelCalls();
    // CJ takes two more steps than another character: after the index is set the player is rebuilt
    // and given the default motion group, and only then is the model released.
    EXPECT_EQ(std::vector<std::string>(calls.begin() + static_cast<std::ptrdiff_t>(before), calls.end()),
              (std::vector<std::string>{"RequestModel 0 2", "LoadAllRequestedModels", "DeleteRwObject", "SetModelIndex 0",
                                        "RebuildPlayer", "DefaultMotionGroup", "SetModelDeletable 0"}));
    EXPECT_EQ(world.PlayerModel(), 0);
    EXPECT_EQ(world.PlayerMotionGroup(), sim::Layout::DefaultMotionGroup);
    EXPECT_EQ(CharacterChange::Status(), "Back to CJ.");
    EXPECT_EQ(PageSelections::Get().selectedSkinId, 0);
  });
}

TEST(CharacterChange, ARequestWaitsForAPlayerAndARefusedOneIsAskedAgain) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer trainer;
    sim::SimWorld& world = trainer.game.World();
    world.AddModel(kBallas, HostAddress::ModelTypePed);
    // Without a player the request is neither carried out nor refused, unlike one that finds him
    // in a car, which is used up.
    world.SetPlayerPresent(false);
    CharacterChange::Request(0, kBallas);
    trainer.game.RunFrame();
    EXPECT_EQ(CharacterChange::Pending(), kBallas) << "kept until a tick with a player";
    world.SetPlayerPresent(true);
    // The request from the earlier tick is still waiting, so the first frame with a player handles
    // it and finds him seated.
    const HostAddr car = world.SpawnVehicle(kInfernus, 0, 0, 0);
    world.SeatPlayer(car);
    trainer.game.RunFrame();
    EXPECT_EQ(CharacterChange::Status(), "Stand on foot before changing character.");
    world.SeatPlayer(0);
    // The player is on foot now and a waiting request would succeed, so an unchanged model proves
    // that the refusal dropped it.
    trainer.game.RunFrame();
    EXPECT_EQ(world.PlayerModel(), 0) << "the refused request is gone";
    CharacterChange::Request(0, kBallas);
    trainer.game.RunFrame();
    EXPECT_EQ(world.PlayerModel(), kBallas);
  });
}

// [SECTION] The model table

TEST(GameModels, TheRecordOnlyThroughReadableOperandsAndEntries) {
  struct Case {
    const char* name;
    int32_t id;
    std::function<void(sim::SimGame&)> arrange;
    bool found;
  };
  // Gives an arrange step that writes another value into the operand in the game's code, from
  // which the lookup takes its count. The value is captured by copy because the step runs after
  // this lambda has returned.
  const auto count = [](uint32_t value) {
    return [value](sim::SimGame& g) { g.PokeBytes(HostAddress::ModelCountOperand, &value, 4); };
  };
  const auto table = [](uint32_t value) {
    return [value](sim::SimGame& g) { g.PokeBytes(HostAddress::ModelTableOperand, &value, 4); };
  };
  // The page of the game's code made no-access, as another modification might leave it.
  const auto unreadable = [](HostAddr operand) {
    // The operand's value stays right and only reading it fails, so this tests the guarded read
    // and not the check of the value.
    return [operand](sim::SimGame& g) {
      uint32_t old = 0;
      g.SeamProtect(operand, 4, HostMem::PageNoAccess, old);
    };
  };
  // The count is one past the last id: with 102 the ids end at 101 and record 102 is out, though
  // it still exists. 1000001 is just above the limit of a million. From 0xFFFFFF00 only 256 bytes
  // are left below 4 GiB, too few for a table of addresses to reach entry 102. Each of these must
  // give no record rather than a bad read.
  const Case cases[] = {
      {"a record", 102, {}, true},
      {"a negative id", -1, {}, false},
      {"an id without a record", 103, {}, false},
      {"the id the count leaves out", 102, count(102), false},
      {"a count beyond a million", 102, count(1000001), false},
      {"a null table", 102, table(0), false},
      {"a table nowhere mapped", 102, table(0x7FFF0000), false},
      {"a table at the top of the address space", 102, table(0xFFFFFF00), false},
      {"an operand no longer readable", 102, unreadable(HostAddress::ModelCountOperand), false},
      {"the table's operand no longer readable", 102, unreadable(HostAddress::ModelTableOperand), false},
  };
  for (const Case& c : cases) {
    // A new simulated game for each case, so a poked operand or a protected page does not carry
    // over. No trainer is started, as the lookup needs only the game's memory.
    sim::SimGame game;
    const HostAddr record = game.World().AddModel(102, HostAddress::ModelTypePed);
    if (c.arrange) c.arrange(game);
    // Compared with the address AddModel returned, so a wrong record fails too; 0 stands for no
    // record.
    EXPECT_EQ(GameModels::ModelInfo(c.id), c.found ? record : 0u) << c.name;
  }
}

}  // namespace
