// The instrument block as a real named mapping: two processes attach to it in turn and
// each sees what the other wrote.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/InstrumentBlock.h"
#include "tests/win/ChildProcess.h"

namespace {

using InstrumentBlock::Block;

constexpr HostAddr kParentSite = 0x0053E981;
constexpr HostAddr kChildSite = 0x0053EBB1;

std::string Field(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

int FindHook(const Block& block, const char* description) {
  for (int slot = 0; slot < InstrumentBlock::kHookSlots; ++slot) {
    const auto& record = block.hooks[slot];
    if (record.claim && Field(record.description, sizeof record.description) == description) return slot;
  }
  return -1;
}

std::string FindValue(const Block& block, const char* key) {
  for (const auto& record : block.values) {
    if (record.claim && Field(record.key, sizeof record.key) == key) return Field(record.value, sizeof record.value);
  }
  return "(none)";
}

}  // namespace

// The second process: it must find the block existing with the first one's records, add
// its own after them and bump the first one's counter. Each failure has its own code.
int wintest::InstrumentChild() {
  Block* block = InstrumentBlock::Attach();
  if (!block) return 10;
  if (block->magic != InstrumentBlock::kMagic) return 11;
  const int parentSlot = FindHook(*block, "the parent's hook");
  if (parentSlot < 0 || block->hooks[parentSlot].site != kParentSite) return 12;
  if (FindValue(*block, "parent") != "was here first") return 13;
  const int mine = InstrumentBlock::RegisterHook("the child's hook", kChildSite, 0x10002000);
  if (mine <= parentSlot) return 14;
  for (int i = 0; i < 3; ++i) InstrumentBlock::CountCall(parentSlot);
  InstrumentBlock::SetText("child", "was here too");
  InstrumentBlock::SetNumber("child.number", 2.5);
  return 0;
}

namespace {

TEST(InstrumentBlockOnWindows, TwoProcessesShareOneBlock) {
  Block* block = InstrumentBlock::Attach();
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->magic, InstrumentBlock::kMagic);
  EXPECT_EQ(block->version, InstrumentBlock::kVersion);
  const int slot = InstrumentBlock::RegisterHook("the parent's hook", kParentSite, 0x10001000);
  ASSERT_GE(slot, 0);
  InstrumentBlock::SetText("parent", "was here first");
  const uint32_t hooks = block->hookCount;
  const uint32_t values = block->valueCount;

  ASSERT_EQ(wintest::RunChild(wintest::kInstrumentChild), 0);

  // The child has ended; what it wrote lives on in the mapping we keep.
  EXPECT_EQ(block->hooks[slot].calls, 3u);
  const int childSlot = FindHook(*block, "the child's hook");
  ASSERT_GT(childSlot, slot);
  EXPECT_EQ(block->hooks[childSlot].site, kChildSite);
  EXPECT_EQ(Field(block->hooks[childSlot].module, sizeof block->hooks[childSlot].module),
            InstrumentBlock::ModuleName());
  EXPECT_EQ(block->hookCount, hooks + 1);
  EXPECT_EQ(FindValue(*block, "child"), "was here too");
  EXPECT_EQ(FindValue(*block, "child.number"), "2.50");
  EXPECT_EQ(block->valueCount, values + 2);
  EXPECT_STREQ(InstrumentBlock::ModuleName(), "ostrelle_wintests");
}

}  // namespace
