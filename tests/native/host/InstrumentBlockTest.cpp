// The instrument block: its records on plain memory (including threads racing for them),
// then the shared mapping as the simulated process's modules meet in it.
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/InstrumentBlock.h"
#include "sim/SimGame.h"
#include "tests/native/TestSupport.h"

namespace {

using InstrumentBlock::Block;

// Zeroes the whole object, padding included. Zero matters field by field: a magic of 0 reads as
// not stamped yet, a claim of 0 as a free record, and both counters start at 0.
std::unique_ptr<Block> FreshBlock() {
  auto block = std::make_unique<Block>();
  std::memset(block.get(), 0, sizeof(Block));
  return block;
}

// The size bounds the scan, so a field that was filled to its last byte without a terminator is
// still read inside its array.
std::string Field(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// Takes the array by reference so that sizeof gives the field's size and not a pointer's. The two
// overloads differ only in that size, so the module and text fields must keep different lengths.
std::string FieldText(const char (&field)[InstrumentBlock::kModuleChars]) { return Field(field, sizeof field); }
std::string FieldText(const char (&field)[InstrumentBlock::kTextChars]) { return Field(field, sizeof field); }

// Counts matches instead of stopping at the first, so a duplicate record shows up as 2. The
// comparison is exact: the caller passes the stored spelling, and a long key already cut to the
// field.
int ValueRecordsOf(const Block& block, const std::string& module, const std::string& key) {
  int found = 0;
  for (const auto& record : block.values) {
    if (record.claim && FieldText(record.module) == module && FieldText(record.key) == key) ++found;
  }
  return found;
}

// Looks at the key alone, so with two modules using one key it returns the lower slot. The result
// points into the block and is null when no claimed record has the key.
const InstrumentBlock::ValueRecord* FindValue(const Block& block, const std::string& key) {
  for (const auto& record : block.values) {
    if (record.claim && FieldText(record.key) == key) return &record;
  }
  return nullptr;
}

// [SECTION] Records on plain memory

TEST(InstrumentRecords, ACreatedBlockIsStampedOSI1) {
  auto block = FreshBlock();
  // The true argument says that the caller created the block, which makes Adopt stamp it at once
  // instead of looking for another creator's stamp.
  ASSERT_TRUE(InstrumentBlock::Adopt(*block, true));
  // Little-endian: the most significant letter comes last in memory.
  EXPECT_EQ(std::memcmp(block.get(), "1ISO", 4), 0);
  EXPECT_EQ(block->version, 1u);
}

TEST(InstrumentRecords, RegisterFillsTheRecordInSlotOrder) {
  auto block = FreshBlock();
  EXPECT_EQ(InstrumentBlock::Register(*block, "ostrelle-phone", "the frame (CGame::Process)", 0x53E981, 0x10001230), 0);
  EXPECT_EQ(InstrumentBlock::Register(*block, "ostrelle-phone", nullptr, 0x53EBB1, 0x10001240), 1);
  // Both texts are longer than their fields, so 31 and 63 characters survive, each followed by the
  // terminator.
  const std::string longModule(40, 'm');
  const std::string longText(80, 'd');
  EXPECT_EQ(InstrumentBlock::Register(*block, longModule.c_str(), longText.c_str(), 1, 2), 2);

  const auto& first = block->hooks[0];
  EXPECT_EQ(FieldText(first.module), "ostrelle-phone");
  EXPECT_EQ(FieldText(first.description), "the frame (CGame::Process)");
  EXPECT_EQ(first.site, 0x53E981u);
  EXPECT_EQ(first.hook, 0x10001230u);
  EXPECT_EQ(first.calls, 0u);
  EXPECT_EQ(first.active, 1u);
  EXPECT_EQ(first.claim, 1u);
  // A null description is stored as a question mark, so the record still has a text to show.
  EXPECT_EQ(FieldText(block->hooks[1].description), "?");
  EXPECT_EQ(FieldText(block->hooks[2].module), longModule.substr(0, 31));
  EXPECT_EQ(FieldText(block->hooks[2].description), longText.substr(0, 63));
  EXPECT_EQ(block->hooks[2].module[31], '\0');
  EXPECT_EQ(block->hookCount, 3u);
}

TEST(InstrumentRecords, The65thRegistrationFindsNoSlot) {
  auto block = FreshBlock();
  for (int i = 0; i < 64; ++i) ASSERT_EQ(InstrumentBlock::Register(*block, "m", "hook", i, i), i);
  EXPECT_EQ(InstrumentBlock::Register(*block, "m", "one too many", 64, 64), -1);
  // The refused registration must not leave the counter at 65, or a reader using it as a bound
  // would run past the last hook record.
  EXPECT_EQ(block->hookCount, 64u);
  // Value records follow the hook records in memory, so the refused text must not turn up among
  // them either.
  EXPECT_EQ(FindValue(*block, "one too many"), nullptr);
}

TEST(InstrumentRecords, CountsOnlyInsideTheHookRecords) {
  // The block with memory of other modules on either side: slot -1's counter would land in
  // the four bytes just before the block, slot 64's in the first value record.
  struct Framed {
    // Wide enough to catch the near misses, such as slots -1 and -2, in memory the test owns and
    // can compare.
    uint8_t before[256];
    Block block;
    uint8_t after[256];
  };
  auto framed = std::make_unique<Framed>();
  std::memset(framed.get(), 0, sizeof(Framed));
  Block& block = framed->block;
  InstrumentBlock::Adopt(block, true);
  InstrumentBlock::Register(block, "m", "hook", 1, 2);
  InstrumentBlock::Publish(block, "m", "key", "value");
  InstrumentBlock::Count(block, 0);
  InstrumentBlock::Count(block, 0);
  EXPECT_EQ(block.hooks[0].calls, 2u);

  const auto* bytes = reinterpret_cast<const uint8_t*>(framed.get());
  // Taken after the two valid counts, so the comparisons below start from a block with real
  // contents and a counter of 2. It covers the surroundings as well as the block.
  const std::vector<uint8_t> before(bytes, bytes + sizeof(Framed));
  // Both neighbours of the valid range 0 to 63, one step further on each side, and the extremes,
  // where an offset calculated from the slot before checking it could overflow.
  for (int slot : {-1, -2, 64, 65, INT_MIN, INT_MAX}) {
    InstrumentBlock::Count(block, slot);
    EXPECT_EQ(std::memcmp(bytes, before.data(), sizeof(Framed)), 0) << "slot " << slot;
  }
}

TEST(InstrumentRecords, OneRecordPerModuleAndKeyWhateverTheCase) {
  auto block = FreshBlock();
  const std::string longKey(80, 'k');
  // The steps run in order on one block, and the later ones depend on the records left by the
  // earlier ones.
  struct Step {
    const char* module;
    const char* key;
    const char* value;
  };
  const Step steps[] = {
      {"ostrelle-phone", "ringtone", "Marimba"},
      {"Ostrelle-Phone", "RINGTONE", "Chimes"},   // the same record, rewritten
      {"ostrelle-radar", "ringtone", "Radar's"},  // another module's record
      {"ostrelle-phone", "preview", nullptr},     // null value: empty
      {"ostrelle-phone", longKey.c_str(), "first"},
      {"ostrelle-phone", longKey.c_str(), "second"},  // cut to the field, it still matches
  };
  for (const Step& step : steps) EXPECT_TRUE(InstrumentBlock::Publish(*block, step.module, step.key, step.value));
  // A null key is refused, unlike a null value: without a key there is nothing to find the record
  // by.
  EXPECT_FALSE(InstrumentBlock::Publish(*block, "ostrelle-phone", nullptr, "ignored"));

  // Six successful publications leave four records: steps one and two share record 0, the radar's
  // is 1, the preview is 2, and the two long keys share 3.
  EXPECT_EQ(block->valueCount, 4u);
  // The exact lookup also shows that the rewrite kept the first spelling of module and key,
  // although step two used capitals.
  EXPECT_EQ(ValueRecordsOf(*block, "ostrelle-phone", "ringtone"), 1);
  EXPECT_EQ(FieldText(block->values[0].value), "Chimes");
  EXPECT_EQ(FieldText(block->values[1].module), "ostrelle-radar");
  EXPECT_EQ(FieldText(block->values[1].value), "Radar's");
  EXPECT_EQ(FieldText(block->values[2].key), "preview");
  EXPECT_EQ(FieldText(block->values[2].value), "");
  EXPECT_EQ(FieldText(block->values[3].key), longKey.substr(0, 63));
  EXPECT_EQ(FieldText(block->values[3].value), "second");
}

TEST(InstrumentRecords, AFullValueTableStillRewritesButAddsNothing) {
  auto block = FreshBlock();
  for (int i = 0; i < 96; ++i) {
    ASSERT_TRUE(InstrumentBlock::Publish(*block, "m", ("key" + std::to_string(i)).c_str(), "v"));
  }
  EXPECT_FALSE(InstrumentBlock::Publish(*block, "m", "key96", "v"));
  EXPECT_EQ(FindValue(*block, "key96"), nullptr);
  // Differs from the stored key7 only in case, so it must find that record even though no free one
  // is left.
  EXPECT_TRUE(InstrumentBlock::Publish(*block, "m", "KEY7", "rewritten"));
  EXPECT_EQ(FieldText(FindValue(*block, "key7")->value), "rewritten");
  EXPECT_EQ(block->valueCount, 96u);
}

TEST(InstrumentRecords, ThreadsClaimingAtOnceNeverShareARecord) {
  // Which thread wins a slot varies from run to run, so the race is repeated, each time on an
  // empty block.
  for (int round = 0; round < 20; ++round) {
    auto block = FreshBlock();
    std::atomic<bool> go{false};
    // One vector per thread, so the threads share nothing but the block and the start flag, and
    // the results need no lock.
    std::vector<int> slots[2];
    std::vector<bool> published[2];
    auto claimer = [&](int me) {
      const std::string module = "module" + std::to_string(me);
      // Spins so that both threads start claiming together; otherwise the first could be finished
      // before the second was even created.
      while (!go.load()) {
      }
      for (int i = 0; i < 40; ++i) {
        // The thread number goes in as the site and the loop index as the hook, so a record can be
        // traced back to the one call that made it.
        slots[me].push_back(InstrumentBlock::Register(*block, module.c_str(), "hook", me, i));
        const std::string key = module + ".key" + std::to_string(i);
        // The second publication must find the first while the other thread claims.
        const bool made = InstrumentBlock::Publish(*block, module.c_str(), key.c_str(), "v");
        // Writes the module's name over the "v", so the final value shows that the second
        // publication reached the record.
        const bool rewritten = InstrumentBlock::Publish(*block, module.c_str(), key.c_str(), module.c_str());
        published[me].push_back(made && rewritten);
      }
    };
    std::thread a(claimer, 0), b(claimer, 1);
    go = true;
    // Both threads must have ended before the block and the vectors are read without
    // synchronisation below.
    a.join();
    b.join();

    // 80 registrations for 64 records: each record went to exactly one of them.
    std::set<int> taken;
    for (int me : {0, 1}) {
      for (size_t i = 0; i < slots[me].size(); ++i) {
        const int slot = slots[me][i];
        // With 80 calls for 64 slots, 16 are refused with -1; they own no record to compare.
        if (slot < 0) continue;
        EXPECT_TRUE(taken.insert(slot).second) << "slot " << slot << " handed out twice";
        // Module and hook must come from the same call. A record written by both threads could
        // carry one's name and the other's number.
        EXPECT_EQ(FieldText(block->hooks[slot].module), "module" + std::to_string(me));
        EXPECT_EQ(block->hooks[slot].hook, i);
      }
    }
    // Together with the uniqueness check this shows that no slot was lost: calls are refused only
    // because all 64 are taken.
    EXPECT_EQ(taken.size(), 64u);
    EXPECT_EQ(block->hookCount, 64u);

    // 80 keys for 96 records: every one found its own.
    for (int me : {0, 1}) {
      EXPECT_EQ(std::count(published[me].begin(), published[me].end(), true), 40);
      for (int i = 0; i < 40; ++i) {
        const std::string module = "module" + std::to_string(me);
        const std::string key = module + ".key" + std::to_string(i);
        // A second publication that missed the first would have claimed another record and made
        // this 2.
        EXPECT_EQ(ValueRecordsOf(*block, module, key), 1);
        EXPECT_EQ(FieldText(FindValue(*block, key)->value), module);
      }
    }
    EXPECT_EQ(block->valueCount, 80u);
  }
}

TEST(InstrumentRecords, AdoptingABlockSomeoneElseCreated) {
  struct Case {
    const char* name;
    uint32_t magic;          // as found
    uint32_t stampedLater;   // written by the creator during the wait; 0: never
    bool ours;
    uint32_t magicAfter;
  };
  const Case cases[] = {
      {"stamped with our magic", InstrumentBlock::kMagic, 0, true, InstrumentBlock::kMagic},
      {"another layout", 0x484D4932, 0, false, 0x484D4932},
      {"not stamped yet, then ours", 0, InstrumentBlock::kMagic, true, InstrumentBlock::kMagic},
      {"not stamped yet, then another layout", 0, 0x484D4932, false, 0x484D4932},
      {"never stamped: taken as it is", 0, 0, true, InstrumentBlock::kMagic},
  };
  for (const Case& c : cases) {
    auto block = FreshBlock();
    block->magic = c.magic;
    // Adopt must leave existing records in place, even when it stamps the block itself; clearing
    // the block would wipe this claim.
    block->hooks[5].claim = 1;  // a record of the creator's, whatever its layout
    std::thread creator;
    if (c.stampedLater) {
      creator = std::thread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Atomic because Adopt may be reading the magic on the main thread at this very moment.
        std::atomic_ref<uint32_t>(block->magic).store(c.stampedLater);
      });
    }
    // With a creator the limit is far above its 20 ms sleep, so a slow machine still sees the
    // stamp. Without one, a short wait keeps the test quick.
    const uint32_t wait = c.stampedLater ? 10000 : 5;
    EXPECT_EQ(InstrumentBlock::Adopt(*block, false, wait), c.ours) << c.name;
    // Must come before the plain read of the magic and before the block is freed. Cases without a
    // creator hold an empty thread, which is not joinable.
    if (creator.joinable()) creator.join();
    EXPECT_EQ(block->magic, c.magicAfter) << c.name;
    // Only the last case expects 1, since there Adopt stamps the block itself. The simulated
    // creator writes the magic alone, so elsewhere the version stays 0.
    EXPECT_EQ(block->version, c.ours && !c.magic && !c.stampedLater ? 1u : 0u) << c.name;
    EXPECT_EQ(block->hooks[5].claim, 1u) << c.name;
  }
}

// [SECTION] The shared mapping in the simulated process

constexpr const char* kName = InstrumentBlock::kMappingName;

// Fresh game processes stay where hooks patched into the game's code are remembered for the
// process.
TEST(InstrumentBlockShared, ModulesAttachingInTurnShareOneBlock) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    sim::SimGame game;
    // The radar plug-in was loaded first: it created the block and registered its hook.
    auto* sibling = reinterpret_cast<Block*>(game.Kernel().MapAsModule(kName, sizeof(Block)));
    ASSERT_NE(sibling, nullptr);
    InstrumentBlock::Adopt(*sibling, true);
    ASSERT_EQ(InstrumentBlock::Register(*sibling, "ostrelle-radar", "the device's Present", 0, 0x30001000), 0);

    // The same address, not just the same contents: the checks below read our writes through the
    // sibling's pointer.
    EXPECT_EQ(InstrumentBlock::Attach(), sibling);
    // Slot 1, because the radar's hook already holds slot 0 of the common table.
    EXPECT_EQ(InstrumentBlock::RegisterHook("the frame (CGame::Process)", 0x53E981, 0x10000010), 1);
    InstrumentBlock::CountCall(1);
    InstrumentBlock::CountCall(1);
    const auto* bytes = reinterpret_cast<const uint8_t*>(sibling);
    const std::vector<uint8_t> counted(bytes, bytes + sizeof(Block));
    InstrumentBlock::CountCall(-1);
    InstrumentBlock::CountCall(InstrumentBlock::kHookSlots);
    EXPECT_EQ(std::memcmp(bytes, counted.data(), sizeof(Block)), 0) << "slots -1 and 64 are no records";
    InstrumentBlock::SetText("preview", "on");
    // The value is rounded to two decimals; cutting it off would give 59.99 instead of the 60.00
    // expected below.
    InstrumentBlock::SetNumber("fps", 59.996);

    // RegisterHook takes no module argument: the record gets this module's own name.
    EXPECT_EQ(FieldText(sibling->hooks[1].module), "ostrelle-phone");
    EXPECT_EQ(sibling->hooks[1].site, 0x53E981u);
    EXPECT_EQ(sibling->hooks[1].calls, 2u);
    EXPECT_EQ(sibling->hooks[0].calls, 0u);
    EXPECT_EQ(sibling->hookCount, 2u);
    ASSERT_NE(FindValue(*sibling, "fps"), nullptr);
    EXPECT_EQ(FieldText(FindValue(*sibling, "fps")->value), "60.00");
    EXPECT_EQ(FieldText(FindValue(*sibling, "preview")->module), "ostrelle-phone");
    // Attached once; our mapping stays open beside the sibling's.
    EXPECT_EQ(InstrumentBlock::Attach(), sibling);
    // One handle is the sibling's and one is ours. A repeated Attach that opened the mapping again
    // would make it 3.
    EXPECT_EQ(game.Kernel().OpenHandles(kName), 2);
  });
}

TEST(InstrumentBlockShared, TheFirstModuleCreatesItForTheNext) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    sim::SimGame game;
    // Nothing has mapped the name yet, so Attach has to create the block and stamp it, as the
    // magic below shows.
    Block* ours = InstrumentBlock::Attach();
    ASSERT_NE(ours, nullptr);
    EXPECT_EQ(ours->magic, InstrumentBlock::kMagic);
    EXPECT_EQ(InstrumentBlock::RegisterHook("the HUD text flush", 0x53EBB1, 0x10000020), 0);
    auto* later = reinterpret_cast<Block*>(game.Kernel().MapAsModule(kName, sizeof(Block)));
    ASSERT_EQ(later, ours);
    EXPECT_TRUE(InstrumentBlock::Adopt(*later, false));
    // Getting slot 1 shows that the later module's Adopt kept the hook registered in slot 0.
    EXPECT_EQ(InstrumentBlock::Register(*later, "ostrelle-radar", "x", 0, 0), 1);
  });
}

TEST(InstrumentBlockShared, AnotherLayoutIsLeftAlone) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    sim::SimGame game;
    uint8_t* foreign = game.Kernel().MapAsModule(kName, sizeof(Block));
    ASSERT_NE(foreign, nullptr);
    // Fills the block with a pattern that wraps at 256. It starts 0, 7, 14, 21, so the magic is
    // neither zero, which would read as not stamped yet, nor ours.
    for (uint32_t i = 0; i < sizeof(Block); ++i) foreign[i] = static_cast<uint8_t>(i * 7);
    const std::vector<uint8_t> before(foreign, foreign + sizeof(Block));

    EXPECT_EQ(InstrumentBlock::Attach(), nullptr);
    // Without a block the slot is -1, and the calls after it must do nothing, so callers need not
    // check whether attaching worked.
    EXPECT_EQ(InstrumentBlock::RegisterHook("the frame (CGame::Process)", 0x53E981, 0x10000010), -1);
    InstrumentBlock::CountCall(0);
    InstrumentBlock::SetText("preview", "on");
    InstrumentBlock::SetNumber("fps", 60);
    EXPECT_EQ(std::memcmp(foreign, before.data(), sizeof(Block)), 0);
    EXPECT_EQ(game.Kernel().OpenHandles(kName), 1) << "our mapping is closed again";
  });
}

TEST(InstrumentBlockShared, ABlockItsCreatorHasNotStampedIsUsedAfterAShortWait) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    sim::SimGame game;
    // Mapped but never adopted, like a creator that stopped between making the mapping and
    // stamping it.
    auto* block = reinterpret_cast<Block*>(game.Kernel().MapAsModule(kName, sizeof(Block)));
    const uint64_t start = game.Clock().Ticks();
    // Attach is not called first: registering a hook attaches by itself, and so goes through the
    // wait for the stamp.
    EXPECT_EQ(InstrumentBlock::RegisterHook("the frame (CGame::Process)", 0x53E981, 0x10000010), 0);
    // An exact comparison works because the ticks come from the simulated clock, not from real
    // time.
    EXPECT_EQ(game.Clock().Ticks() - start, InstrumentBlock::kStampWaitMs);
    EXPECT_EQ(block->magic, InstrumentBlock::kMagic);
    EXPECT_EQ(block->version, 1u);
  });
}

TEST(InstrumentBlockShared, ModuleNameIsThePluginsFileStem) {
  struct Case {
    std::string path;
    std::string name;
  };
  // Both kinds of slash end the folder part, only the last extension is removed, a name of 40
  // characters is cut to 31, and an empty path gives a fixed name.
  const Case cases[] = {
      {"C:\\Games\\GTA San Andreas\\ostrelle-phone.asi", "ostrelle-phone"},
      {"C:\\Games\\GTA San Andreas\\scripts\\ostrelle.phone.v2.asi", "ostrelle.phone.v2"},
      {"/games/gta/plugin", "plugin"},
      {"C:\\Games\\" + std::string(40, 'x') + ".asi", std::string(31, 'x')},
      {"", "unknown"},
  };
  for (const Case& c : cases) {
    // One process per case, since the name is kept after the first call and would carry over into
    // the next case.
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([&] {
      sim::SimGame game;
      game.Process().SetPluginPath(c.path);
      EXPECT_EQ(std::string(InstrumentBlock::ModuleName()), c.name) << c.path;
      game.Process().SetPluginPath("C:\\elsewhere.asi");
      EXPECT_EQ(std::string(InstrumentBlock::ModuleName()), c.name) << "worked out once";
    });
  }
}

}  // namespace
