// Dear ImGui's test-engine hooks, natively: the items of each frame kept in a fixed table,
// so a frame of the menu allocates nothing for them.
#include "sim/SimMenuItems.h"

#include "imgui.h"
#include "imgui_internal.h"

namespace {

constexpr int kMaxItems = 1024;
constexpr int kMaxDepth = 8;

struct Recorded {
  sim::SimMenuItems::Item item;
  ImGuiID stack[kMaxDepth];  // the ID stack the item was made under, outermost first
  int depth;
};

struct Frames {
  int frame = -1;  // the frame the items below were gathered in
  Recorded items[kMaxItems];
  int count = 0;
};
Frames g;

bool Matches(const Recorded& r, const char* label) {
  if (r.depth == 0) return false;
  // The item's own label, hashed under the ID on top of the stack.
  if (ImHashStr(label, 0, r.stack[r.depth - 1]) == r.item.id) return true;
  // The label pushed as an ID just before the item was made.
  return r.depth >= 2 && ImHashStr(label, 0, r.stack[r.depth - 2]) == r.stack[r.depth - 1];
}

// The ID pushed for scope anywhere on the item's stack.
bool Under(const Recorded& r, const char* scope) {
  for (int i = 1; i < r.depth; ++i) {
    if (ImHashStr(scope, 0, r.stack[i - 1]) == r.stack[i]) return true;
  }
  return false;
}

}  // namespace

void ImGuiTestEngineHook_ItemAdd(ImGuiContext* ctx, const ImRect& bb, ImGuiID id) {
  if (ctx->FrameCount != g.frame) {
    g.count = 0;
    g.frame = ctx->FrameCount;
  }
  if (g.count == kMaxItems || !ctx->CurrentWindow) return;
  Recorded& r = g.items[g.count++];
  r.item = {id, bb.Min.x, bb.Min.y, bb.Max.x, bb.Max.y};
  const ImVector<ImGuiID>& stack = ctx->CurrentWindow->IDStack;
  r.depth = stack.Size < kMaxDepth ? stack.Size : kMaxDepth;
  for (int i = 0; i < r.depth; ++i) r.stack[i] = stack[stack.Size - r.depth + i];
}

void ImGuiTestEngineHook_ItemInfo(ImGuiContext*, ImGuiID, const char*, ImGuiItemStatusFlags) {}

void ImGuiTestEngineHook_Log(ImGuiContext*, const char*, ...) {}

const char* ImGuiTestEngine_FindItemDebugLabel(ImGuiContext*, ImGuiID) { return nullptr; }

namespace sim::SimMenuItems {

bool Find(const char* label, Item& out) {
  for (int i = 0; i < Count(); ++i) {
    if (Matches(g.items[i], label)) {
      out = g.items[i].item;
      return true;
    }
  }
  return false;
}

bool FindIn(const char* scope, const char* label, Item& out) {
  for (int i = 0; i < Count(); ++i) {
    if (Under(g.items[i], scope) && (!label || Matches(g.items[i], label))) {
      out = g.items[i].item;
      return true;
    }
  }
  return false;
}

// A frame that added no item (the menu closed) leaves the last one's in the table.
int Count() {
  const ImGuiContext* context = ImGui::GetCurrentContext();
  return context && context->FrameCount == g.frame ? g.count : 0;
}

}  // namespace sim::SimMenuItems
