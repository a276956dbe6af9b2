// CJ's clothes: the shopping file's Clothes section as the catalogue reads it (names, body
// parts, the section's bounds, separators and comments, the cap), the changes the tick
// makes on the game's clothes description (wear, remove, restore to the outfit from before
// the first change, the refusals and their words, the description or the player changing
// under a saved outfit, the animation and the preview told in the same tick), and the
// clothes section of the Skin page.
//
// Index
//   [SECTION] The catalogue
//   [SECTION] Changes
//   [SECTION] The page
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "host/GameOperations.h"
#include "host/HostTable.h"
#include "tests/native/GameFileFixtures.h"
#include "tests/native/trainer/AnimationGame.h"
#include "tests/native/trainer/PageGame.h"
#include "tests/native/trainer/TrainerFixture.h"
#include "trainer/actions/Clothes.h"
#include "trainer/animation/AnimationSequencer.h"
#include "trainer/catalogues/ClothesCatalog.h"
#include "trainer/preview/ModelPreview.h"

using testsupport::StartedTrainer;

namespace {

// [SECTION] The catalogue

std::vector<ClothesItem> ClothesParse(const std::string& text) {
  // The catalogue reads from a FILE, so the text passes through a temporary one. tmpfile opens in
  // binary mode, which lets the row with \r\n reach the parser unchanged, and the file disappears
  // when it is closed. Without the rewind the read would begin at the end of the text.
  FILE* file = std::tmpfile();
  std::fputs(text.c_str(), file);
  std::rewind(file);
  std::vector<ClothesItem> items = ClothesCatalog::Read(file);
  std::fclose(file);
  return items;
}

// Order and duplicates are kept, so a comparison with an expected list also checks the order of
// the items.
std::vector<std::string> Textures(const std::vector<ClothesItem>& items) {
  std::vector<std::string> textures;
  for (const ClothesItem& item : items) textures.push_back(item.texture);
  return textures;
}

struct ParseRow {
  const char* name;
  std::string text;
  std::vector<std::string> textures;
};

// GoogleTest finds this by argument lookup when it prints a parameter. Without it a failing row
// would be shown as raw bytes.
void PrintTo(const ParseRow& row, std::ostream* out) { *out << row.name; }

// These two must stay above the table: objects in one source file are initialised from top to
// bottom, and the rows build their text from both.
const std::string k31(31, 'a');
const std::string k32(32, 'b');

// Each row gives a file's text and the textures that must remain, in file order. In the row on
// leaving the section, a stands before any section, end closes it before c, Tattoos before e and a
// bare "section" before g, which leaves b, d and f. In the row on comments, d loses its body part
// to the # and e has too few words, while the price and the words after a valid body part are
// ignored.
const ParseRow kParseRows[] = {
    {"a hyphen leaves the item out", "section clothes\nvest-a lbl mdl 0\nvest_b lbl mdl 0\nv lbl mo-del 0\n", {"vest_b"}},
    {"31 characters kept, 32 dropped",
     "section clothes\n" + k31 + " " + k31 + " " + k31 + " 0\n" + k32 + " l m 0\nx " + k32 + " m 0\nx l " + k32 + " 0\n",
     {k31}},
    {"body parts 0, 2, 3 and 13 to 17 only",
     "section clothes\np0 l m 0\np1 l m 1\np2 l m 2\np3 l m 3\np4 l m 4\np12 l m 12\np13 l m 13\np14 l m 14\n"
     "p15 l m 15\np16 l m 16\np17 l m 17\np18 l m 18\npm l m -1\n",
     {"p0", "p2", "p3", "p13", "p14", "p15", "p16", "p17"}},
    {"a body part that is no whole number", "section clothes\na l m 2x\nb l m 0x1\nc l m\nd l m 3\n", {"d"}},
    {"CLOTHES in capitals is another section", "section CLOTHES\na l m 0\nsection Clothes\nb l m 0\n", {"b"}},
    {"end or another section leaves it",
     "a l m 0\nsection Clothes\nb l m 0\nend\nc l m 0\nsection clothes\nd l m 0\nsection Tattoos\ne l m 0\n"
     "section clothes\nf l m 0\nsection\ng l m 0\n",
     {"b", "d", "f"}},
    {"commas, comments and extra words",
     "section clothes # the shop's stock\n  a, l, m, 0, 250\n# b l m 0\nc\tl m 2 sold in Ganton\nd l m # 0\n\ne l\n"
     "f,l,m,3\r\n",
     {"a", "c", "f"}},
};

class ClothesFile : public ::testing::TestWithParam<ParseRow> {};

TEST_P(ClothesFile, KeepsTheItemsOfItsClothesSection) {
  EXPECT_EQ(Textures(ClothesParse(GetParam().text)), GetParam().textures);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClothesFile, ::testing::ValuesIn(kParseRows), ::testsupport::RowName<ParseRow>);

TEST(ClothesCatalog, AnItemKeepsItsFourFieldsAndTheCatalogueStopsAt4096) {
  // The fifth word, 200, has no field to go to and must not disturb the four before it.
  const std::vector<ClothesItem> one = ClothesParse("section Clothes\nhoodyagreen hoody2 hoodyA 0 200\nend\n");
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].texture, "hoodyagreen");
  EXPECT_EQ(one[0].labelKey, "hoody2");
  EXPECT_EQ(one[0].model, "hoodyA");
  EXPECT_EQ(one[0].bodyPart, 0);

  std::string text = "section clothes\n";
  // The items are t0 to t4099. The cap keeps the first 4096 and drops the rest, so the last one
  // left is t4095.
  for (int i = 0; i < 4100; ++i) text.append("t").append(std::to_string(i)).append(" l m 2\n");
  const std::vector<ClothesItem> many = ClothesParse(text);
  ASSERT_EQ(many.size(), 4096u);
  EXPECT_EQ(many.back().texture, "t4095");
}

// The game's shop stock the sim tests dress CJ from, and the texts that name two of it.
void WriteShop(sim::SimGame& game) {
  const std::string folder = game.Process().GameDir();
  std::filesystem::create_directories(folder + "data");
  testsupport::WriteFile(folder + "data/shopping.dat", fixtures::kShoppingDat);
  // The stock's order matters to the tests that set an index: vest is 0, jeans 1, cap 2 and watch
  // 3. The watch has an empty text and the cap has none, so the page can be tested on both ways of
  // falling back to the texture's name.
  sim::SetGameTexts(game, {{"vestlbl", "Grey Vest"}, {"jeanslbl", "Denim Jeans"}, {"watchlbl", ""}});
}

// Fresh game processes stay where the trainer's singletons, built once a run, and the hooks it
// patches into the game's code last as long as the process.
TEST(ClothesCatalog, IsReadOnceFromTheGamesShoppingFileWithOneLogLine) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t(WriteShop);
    EXPECT_EQ(Textures(ClothesCatalog::Get()), (std::vector<std::string>{"vest", "jeans", "cap", "watch"}));
    // With the file gone, a second read could not find the four items again, so the next Get has
    // to answer from what the first one kept.
    std::filesystem::remove(t.game.Process().GameDir() + "data/shopping.dat");
    EXPECT_EQ(ClothesCatalog::Get().size(), 4u) << "kept for the run";
    int lines = 0;
    for (const std::string& line : t.NewLines()) {
      // rfind with position 0 tests only the start of the line, because the path that follows
      // differs from one run to the next.
      if (line.rfind("Clothes catalogue: 4 items from ", 0) == 0) ++lines;
    }
    EXPECT_EQ(lines, 1);
  });
}

// [SECTION] Changes

std::vector<uint8_t> Description(sim::SimGame& game) {
  // The whole description is copied byte for byte, so comparing two copies notices a change in any
  // part of it, not only in the texture a test has set.
  std::vector<uint8_t> bytes(HostOffset::ClothesDescriptionSize);
  game.PeekBytes(Host::PlayerClothes(game.World().PlayerPed()), bytes.data(), static_cast<uint32_t>(bytes.size()));
  return bytes;
}

// Each comparison adds 0 or 1, so this counts the rebuilds since the game began. Tests compare
// totals, not differences.
int Rebuilds(sim::SimGame& game) {
  int count = 0;
  for (const std::string& call : game.World().ModelCalls()) count += call == "RebuildPlayer";
  return count;
}

TEST(Clothes, TwoItemsThenRestoreGiveBackTheOutfitFromBeforeTheFirst) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t(WriteShop);
    const HostAddr description = Host::PlayerClothes(t.game.World().PlayerPed());
    const std::vector<uint8_t> before = Description(t.game);
    // A change is asked for by setting a field of this shared state; the next tick carries it out,
    // resets the field and leaves its outcome in status. A wearIndex of -1 means that nothing is
    // asked.
    ClothesState& state = ClothesState::Get();
    state.wearIndex = 0;
    t.game.RunFrame();
    EXPECT_STREQ(state.status, "Outfit updated.");
    EXPECT_EQ(state.wearIndex, -1);
    const std::vector<sim::SimGameClothes::Set> sets = t.game.Clothes().Sets();
    ASSERT_EQ(sets.size(), 1u);
    // Wearing passes the names as well as their keys, together with body part 0 from the
    // catalogue's vest.
    EXPECT_EQ(sets[0], (sim::SimGameClothes::Set{description, true, "vest", "vestmdl", sim::SimGameClothes::Key("vest"),
                                                 sim::SimGameClothes::Key("vestmdl"), 0}));
    EXPECT_EQ(Rebuilds(t.game), 1);
    state.wearIndex = 1;
    t.game.RunFrame();
    EXPECT_EQ(t.game.Clothes().TextureKey(description, 2), sim::SimGameClothes::Key("jeans"));
    EXPECT_NE(Description(t.game), before);
    // The second change must not save again. If it did, the restore below would bring back the
    // vest instead of the outfit from before it.
    EXPECT_TRUE(state.saved);

    state.restoreRequested = true;
    t.game.RunFrame();
    EXPECT_EQ(Description(t.game), before);
    EXPECT_STREQ(state.status, "Outfit updated.");
    EXPECT_FALSE(state.saved);
    // Two items worn and one restore make three rebuilds. The refused restore that follows leaves
    // the total at 3.
    EXPECT_EQ(Rebuilds(t.game), 3);

    // The first restore used up the saved outfit, so a second request has nothing to give back and
    // must not touch the model.
    state.restoreRequested = true;
    t.game.RunFrame();
    EXPECT_STREQ(state.status, "No outfit to restore in this session.");
    EXPECT_EQ(Rebuilds(t.game), 3);
    EXPECT_TRUE(t.game.Faults().empty());
  });
}

TEST(Clothes, OnlyNecklacesToHatsAreTakenOff) {
  // The first four parts can be taken off. The others, 0, 2, 3 and 17, are parts the catalogue
  // accepts for wearing, so being a valid part is not enough to be removable.
  for (const int32_t part : {13, 14, 15, 16, 0, 2, 3, 17}) {
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([part] {
      StartedTrainer t(WriteShop);
      ClothesState::Get().removePart = part;
      t.game.RunFrame();
      const std::vector<sim::SimGameClothes::Set> sets = t.game.Clothes().Sets();
      if (part >= 13 && part <= 16) {
        const HostAddr description = Host::PlayerClothes(t.game.World().PlayerPed());
        // Taking an item off is the same kind of call with empty names and zero keys, on the part
        // that was asked for.
        EXPECT_EQ(sets, (std::vector<sim::SimGameClothes::Set>{{description, false, "", "", 0, 0, part}})) << part;
        EXPECT_STREQ(ClothesState::Get().status, "Outfit updated.");
      } else {
        EXPECT_TRUE(sets.empty()) << part;
        EXPECT_STREQ(ClothesState::Get().status, "Choose an item first.") << part;
        EXPECT_EQ(Rebuilds(t.game), 0) << part;
      }
    });
  }
}

TEST(Clothes, AWearIndexOutsideTheCatalogueIsNoItem) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t(WriteShop);
    // The shop has four items, 0 to 3, so 4 is the first index past the end.
    ClothesState::Get().wearIndex = 4;
    t.game.RunFrame();
    EXPECT_TRUE(t.game.Clothes().Sets().empty());
    EXPECT_STREQ(ClothesState::Get().status, "Choose an item first.");
  });
}

TEST(Clothes, NoChangeUnlessCjStandsAliveWithHisClothesData) {
  // Each entry breaks one condition on an otherwise ready player. The last three take away data
  // that the change has to read, so the refusal must come before it is used; the check for faults
  // would show a read through a missing pointer.
  const std::pair<const char*, std::function<void(sim::SimGame&)>> cases[] = {
      {"another character", [](sim::SimGame& g) { g.Poke8(g.World().PlayerPed() + HostOffset::PedModelIndex, 7); }},
      {"in a vehicle", [](sim::SimGame& g) { g.World().SeatPlayer(g.World().SpawnVehicle(411, 0, 0, 0)); }},
      {"getting in", [](sim::SimGame& g) { g.Travel().SetPlayerVehicleFields(true, 0); }},
      {"dead", [](sim::SimGame& g) { g.World().SetPlayerHealth(0); }},
      {"no clump", [](sim::SimGame& g) { g.Poke32(g.World().PlayerPed() + HostOffset::EntityRwObject, 0); }},
      {"no player data", [](sim::SimGame& g) { g.World().SetPlayerClothes(false, true); }},
      {"no clothes description", [](sim::SimGame& g) { g.World().SetPlayerClothes(true, false); }},
  };
  for (const auto& entry : cases) {
    // Ordinary references are used here because a C++17 lambda may not capture the names of a
    // structured binding.
    const auto& name = entry.first;
    const auto& arrange = entry.second;
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([&name, &arrange] {
      StartedTrainer t(WriteShop);
      arrange(t.game);
      // All three kinds of request run in the same process, one after another. The restore gets
      // the same words as the others, not those about a missing outfit, so the check of the player
      // comes before the check for something saved.
      for (const auto& request : std::vector<std::function<void(ClothesState&)>>{
               [](ClothesState& s) { s.wearIndex = 0; }, [](ClothesState& s) { s.removePart = 16; },
               [](ClothesState& s) { s.restoreRequested = true; }}) {
        request(ClothesState::Get());
        Clothes::ApplyPending(t.game.World().PlayerPed());
        EXPECT_STREQ(ClothesState::Get().status, "Return to CJ and stand on foot to change clothes.") << name;
        // A refused request is cleared as well. Left in place, it would be carried out later, as
        // soon as the player stood on foot again.
        EXPECT_FALSE(ClothesState::Get().restoreRequested || ClothesState::Get().wearIndex >= 0 ||
                     ClothesState::Get().removePart >= 0)
            << name << ": consumed";
      }
      EXPECT_TRUE(t.game.Clothes().Sets().empty()) << name;
      EXPECT_EQ(Rebuilds(t.game), 0) << name;
      EXPECT_FALSE(ClothesState::Get().saved) << name;
      EXPECT_TRUE(t.game.Faults().empty()) << name;
    });
  }
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t(WriteShop);
    ClothesState::Get().wearIndex = 0;
    // A ped address of 0 is a valid argument and is refused in the same way.
    Clothes::ApplyPending(0);
    EXPECT_STREQ(ClothesState::Get().status, "Return to CJ and stand on foot to change clothes.");
  });
}

TEST(Clothes, AnotherDescriptionOrANewPlayerHasNoSavedOutfit) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t(WriteShop);
    ClothesState& state = ClothesState::Get();
    state.wearIndex = 0;
    t.game.RunFrame();
    // The saved outfit belongs to the address it was taken from. Once the description has moved,
    // writing the old bytes to the new place would dress CJ from data that was never there, so the
    // restore is refused and the new bytes stay as they are.
    const HostAddr moved = t.game.Clothes().MoveDescription();
    const std::vector<uint8_t> onTheNewOne = Description(t.game);
    state.restoreRequested = true;
    t.game.RunFrame();
    EXPECT_STREQ(state.status, "No outfit to restore in this session.");
    EXPECT_EQ(Description(t.game), onTheNewOne);
    // A change there saves the new description's outfit, and restoring gives that back.
    state.wearIndex = 1;
    t.game.RunFrame();
    // savedFrom now names the new address, which shows that the outfit kept for the old one was
    // replaced and not merged.
    EXPECT_EQ(state.savedFrom, moved);
    state.restoreRequested = true;
    t.game.RunFrame();
    EXPECT_EQ(Description(t.game), onTheNewOne);
  });
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    // A loaded game makes a new player ped, whose description may lie at the old address.
    StartedTrainer t(WriteShop);
    ClothesState& state = ClothesState::Get();
    state.wearIndex = 0;
    t.game.RunFrame();
    const std::vector<uint8_t> worn = Description(t.game);
    // Here the address alone cannot tell the two players apart, so the saved outfit has to be tied
    // to the ped too. The refused restore must leave the vest worn.
    t.game.World().ReplacePlayerPed();
    state.restoreRequested = true;
    t.game.RunFrame();
    EXPECT_STREQ(state.status, "No outfit to restore in this session.");
    EXPECT_EQ(Description(t.game), worn);
  });
}

TEST(Clothes, AChangeStopsTheAnimationAndRedoesThePreviewInTheSameTick) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    testsupport::AnimationGame a;
    // The shop is written after the game object exists, which works only while nothing has asked
    // for the catalogue yet, since its first read is kept for the run.
    WriteShop(a.game);
    AnimationSequencer::PlayStep(testsupport::Step("SHORT", "a"), true);
    ASSERT_TRUE(a.FramesUntil("Playing SHORT / a", 20));
    // A marker is put into the preview's status; any new text there shows that the preview was
    // told of the change.
    ModelPreview::State().status = "before the change";
    ClothesState::Get().wearIndex = 0;
    // ApplyPending is called directly and no frame follows, so the stopped animation and the new
    // preview status must both come from this one call.
    Clothes::ApplyPending(a.game.World().PlayerPed());
    EXPECT_EQ(a.Status(), "Stopped");
    EXPECT_FALSE(AnimationSequencer::IsActive());
    EXPECT_STRNE(ModelPreview::State().status, "before the change");
    EXPECT_EQ(a.game.Clothes().Sets().size(), 1u);
    a.ExpectBalanced();
  });
}

// [SECTION] The page

struct ClothesPageGame : testsupport::PageGame {
  ClothesPageGame(const std::function<void(sim::SimGame&)>& more = {})
      : PageGame("Skin", [more](sim::SimGame& g) {
          // The files are written before the page opens, and more runs last, so it can replace
          // what the two calls before it wrote. It is captured by copy, and an empty function
          // tests as false and is skipped.
          testsupport::WriteCatalogueFiles(g);
          WriteShop(g);
          if (more) more(g);
        }) {
    // The section starts closed, and its rows and buttons can be found only once its header has
    // been clicked.
    Click("CJ clothes");
  }
};

TEST(ClothesPage, ListsTheCategorysItemsByTheirGameNames) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    ClothesPageGame page;
    EXPECT_TRUE(page.Has("Grey Vest"));
    EXPECT_FALSE(page.Has("Denim Jeans")) << "trousers, not tops";
    EXPECT_FALSE(page.Has("Remove item")) << "tops are never taken off";
    // The category is set directly in the shared state, so a frame has to run before the page
    // shows the new list. Category 6 stands for body part 16, as the removal below confirms.
    ClothesState::Get().categoryIndex = 6;
    page.game.RunFrame();
    EXPECT_TRUE(page.Has("cap")) << "no text: the texture's name";
    EXPECT_TRUE(page.Has("Remove item"));
    page.Click("Remove item");
    page.game.RunFrame();
    EXPECT_EQ(page.game.Clothes().Sets().size(), 1u);
    EXPECT_EQ(page.game.Clothes().Sets()[0].bodyPart, 16);
    ClothesState::Get().categoryIndex = 4;
    page.game.RunFrame();
    EXPECT_TRUE(page.Has("watch")) << "an empty text: the texture's name";
  });
}

TEST(ClothesPage, WearsTheSelectionAndASearchDropsIt) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    ClothesPageGame page;
    // The count from before the first click is the baseline, so the later check asks for exactly
    // one more change.
    const size_t before = page.game.Clothes().Sets().size();
    page.Click("Wear selected");
    EXPECT_EQ(page.game.Clothes().Sets().size(), before) << "disabled with nothing chosen";
    page.Click("Grey Vest");
    EXPECT_EQ(ClothesState::Get().selectedIndex, 0);
    page.Click("Wear selected");
    page.game.RunFrame();  // the tick after the click makes the change
    ASSERT_EQ(page.game.Clothes().Sets().size(), before + 1);
    EXPECT_EQ(page.game.Clothes().Sets().back().texture, "vest");
    EXPECT_STREQ(ClothesState::Get().status, "Outfit updated.");
    page.Click("##clothes-search");
    page.Type("VEST");
    // The selection is dropped although the vest still matches the search. The chosen index
    // therefore never survives a new filter, even when its row stays visible.
    EXPECT_EQ(ClothesState::Get().selectedIndex, -1);
    EXPECT_TRUE(page.Has("Grey Vest")) << "found by its texture's name, in any case";
    page.Type("x");
    EXPECT_FALSE(page.Has("Grey Vest"));
    // Restoring depends neither on a selection nor on the list: it works here with nothing
    // selected and no match in view.
    page.Click("Restore outfit");
    page.game.RunFrame();
    EXPECT_STREQ(ClothesState::Get().status, "Outfit updated.");
  });
}

TEST(ClothesPage, OnlyCjOnFootIsOffered) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    ClothesPageGame page;
    // The button is first seen to be there, so its absence after the player is seated cannot come
    // from a section that never opened.
    ASSERT_TRUE(page.Has("Wear selected"));
    page.game.World().SeatPlayer(page.game.World().SpawnVehicle(411, 0, 0, 0));
    page.game.RunFrame();
    EXPECT_FALSE(page.Has("Wear selected"));
    EXPECT_FALSE(page.Has("Grey Vest"));
  });
}

TEST(ClothesPage, ASteadyFrameWithASearchAllocatesNothing) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    testsupport::CountImGuiAllocations();
    ClothesPageGame page;
    page.Click("##clothes-search");
    // The search stays active and still matches the vest, so the measured frame does the filtering
    // and draws a row. Both counts must be zero, which means that a filter building heap strings
    // on every frame would fail here.
    page.Type("e");
    EXPECT_TRUE(page.Has("Grey Vest"));
    EXPECT_EQ(testsupport::SteadyFrameAllocations(page.game.Device().Address()), std::make_pair(uint64_t{0}, size_t{0}));
  });
}

}  // namespace
