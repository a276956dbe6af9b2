// Index
//   [SECTION] The game's routines
//   [SECTION] The screen
//   [SECTION] Recording
//   [SECTION] What the plug-in drew
#include "sim/SimDraw.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

#include "sim/SimFonts.h"
#include "sim/SimGame.h"

namespace sim {
namespace {

// The game's colour record (bytes red, green, blue, alpha) as 0xAARRGGBB; a colour passed
// by value is the same bytes read as one word.
uint32_t FromGameColour(uint32_t rgba) {
  // Red and blue change places while green and alpha stay: the bytes 11 22 33 44 read as
  // 0x44332211 and come out as 0x44112233.
  return (rgba & 0xFF00FF00u) | ((rgba >> 16) & 0xFFu) | ((rgba & 0xFFu) << 16);
}

// A new item starts as a copy of this one: copying it costs less than clearing one anew,
// which the compiler does with a slow string instruction.
const DrawItem kBlankItem{};

// The font's setters, and what each does to the font state.
struct FontSetterRoutine {
  HostAddr address;
  const char* name;
  // The arguments are rebuilt later from two stored words, so a setter here can read arguments 0
  // and 1 and no further.
  void (*apply)(FontState&, const CallArgs&);
};
// An entry's position is also its slot in fontSetters_ and its bit in fontSettersCalled_.
// CurrentFont applies the entries in this order, not in the order of the calls, which works
// because no two of them write the same field.
constexpr FontSetterRoutine kFontSetterRoutines[] = {
    {HostAddress::FontSetStyle, "CFont::SetFontStyle",
     [](FontState& f, const CallArgs& a) { f.style = static_cast<uint16_t>(a.Word(0)); }},
    {HostAddress::FontSetScale, "CFont::SetScale",
     [](FontState& f, const CallArgs& a) {
       f.scaleX = a.Float(0);
       f.scaleY = a.Float(1);
     }},
    {HostAddress::FontSetProportional, "CFont::SetProportional",
     [](FontState& f, const CallArgs& a) { f.proportional = a.Bool(0); }},
    {HostAddress::FontSetBackground, "CFont::SetBackground",
     [](FontState& f, const CallArgs& a) {
       f.background = a.Bool(0);
       f.backgroundWrap = a.Bool(1);
     }},
    {HostAddress::FontSetJustify, "CFont::SetJustify", [](FontState& f, const CallArgs& a) { f.justify = a.Bool(0); }},
    {HostAddress::FontSetOrientation, "CFont::SetOrientation",
     [](FontState& f, const CallArgs& a) { f.orientation = static_cast<uint8_t>(a.Word(0)); }},
    {HostAddress::FontSetDropShadow, "CFont::SetDropShadowPosition",
     [](FontState& f, const CallArgs& a) { f.dropShadow = static_cast<int16_t>(a.Word(0)); }},
    {HostAddress::FontSetEdge, "CFont::SetEdge",
     [](FontState& f, const CallArgs& a) { f.edge = static_cast<int16_t>(a.Word(0)); }},
    {HostAddress::FontSetDropColour, "CFont::SetDropColor",
     [](FontState& f, const CallArgs& a) { f.dropColour = FromGameColour(a.Word(0)); }},
    {HostAddress::FontSetColour, "CFont::SetColor",
     [](FontState& f, const CallArgs& a) { f.colour = FromGameColour(a.Word(0)); }},
    {HostAddress::FontSetWrapx, "CFont::SetWrapx", [](FontState& f, const CallArgs& a) { f.wrapx = a.Float(0); }},
    {HostAddress::FontSetCentreSize, "CFont::SetCentreSize",
     [](FontState& f, const CallArgs& a) { f.centreSize = a.Float(0); }},
    {HostAddress::FontSetRightWrap, "CFont::SetRightJustifyWrap",
     [](FontState& f, const CallArgs& a) { f.rightWrap = a.Float(0); }},
};

}  // namespace

// [SECTION] The game's routines

void SimDraw::Install() {
  static_assert(std::size(kFontSetterRoutines) == kFontSetters);
  for (uint32_t i = 0; i < kFontSetters; ++i) {
    std::atomic<uint64_t>& slot = fontSetters_[i];
    const uint32_t bit = 1u << i;
    game_.DefineFunction(
        kFontSetterRoutines[i].address, CallConv::Cdecl,
        [this, &slot, bit](const CallArgs& a) {
          // Both words go into one atomic, so a reader never pairs the x scale of one call with
          // the y scale of another. SetScale(1.0, 2.0) is stored as 0x400000003F800000.
          slot.store(a.Word(0) | uint64_t(a.Word(1)) << 32, std::memory_order_relaxed);
          // After the first call the bit is already set, and the plain load spares the costlier
          // update. The release pairs with the acquire in CurrentFont: whoever sees the bit also
          // sees a stored value.
          if (!(fontSettersCalled_.load(std::memory_order_relaxed) & bit)) {
            fontSettersCalled_.fetch_or(bit, std::memory_order_release);
          }
          return CallResult{};
        },
        kFontSetterRoutines[i].name);
  }

  game_.DefineFunction(
      HostAddress::FontPrintString, CallConv::Cdecl,
      [this](const CallArgs& a) {
        std::lock_guard<SimLock> lock(mutex_);
        // The text waits in its own queue and reaches the display list only with DrawFonts.
        DrawItem& item = queued_.emplace_back(kBlankItem);
        item.op = DrawOp::Text;
        item.x[0] = a.Float(0);
        item.y[0] = a.Float(1);
        // The font state is fixed here, so setters called between this and DrawFonts do not change
        // the text.
        item.font = CurrentFont();
        item.colour = item.font.colour;
        // An offset rather than a pointer, because the shared string may move as it grows.
        item.textAt = static_cast<uint32_t>(queuedTexts_.size());
        item.textLength = AppendString(a.Addr(2), queuedTexts_);
        NoteTextLength(item.textLength);
        return CallResult{};
      },
      "CFont::PrintString");
  game_.DefineFunction(
      HostAddress::FontStringWidth, CallConv::Cdecl,
      [this](const CallArgs& a) {
        // Measured straight from the game's memory: no copy of the text.
        float width = 0.0f;
        uint32_t length = 0;
        const FontState font = CurrentFont();
        ReadString(a.Addr(0), [&](std::string_view piece) {
          // Widths add up character by character, so it makes no difference where the string is
          // cut into pieces.
          width += StringWidth(font, piece);
          length += static_cast<uint32_t>(piece.size());
        });
        NoteTextLength(length);
        return CallResult::Float(width);
      },
      "CFont::GetStringWidth");
  game_.DefineFunction(
      HostAddress::FontDrawFonts, CallConv::Cdecl,
      [this](const CallArgs&) {
        game_.Note("CFont::DrawFonts");
        std::lock_guard<SimLock> lock(mutex_);
        ++drawFontsCount_;
        for (DrawItem& item : queued_) {
          // Text takes the scissor in force when it is flushed, not the one at the time it was
          // printed.
          StampScissor(item);
          // Offsets move from the queue's string to the list's: with 100 characters already there,
          // texts of 5 and 3 characters go from 0 and 5 to 100 and 105.
          const uint32_t at = static_cast<uint32_t>(list_.texts.size());
          list_.texts.append(queuedTexts_, item.textAt, item.textLength);
          item.textAt = at;
          list_.items.push_back(item);
        }
        queued_.clear();
        queuedTexts_.clear();
        return CallResult{};
      },
      "CFont::DrawFonts");

  game_.DefineFunction(
      HostAddress::SpriteDrawRect, CallConv::Cdecl,
      [this](const CallArgs& a) {
        struct {
          float rect[4];
          uint32_t rgba;
        } record{};
        uint32_t colour = 0;
        // The colour record right behind the rectangle, as the plug-in passes them: one read.
        if (a.Addr(1) == a.Addr(0) + sizeof record.rect && game_.PeekBytes(a.Addr(0), &record, sizeof record)) {
          colour = FromGameColour(record.rgba);
        } else {
          // Also reached when the joint read fails, so that the fault names the part that is
          // unmapped. The rectangle is recorded even after a fault.
          if (!game_.PeekBytes(a.Addr(0), record.rect, sizeof record.rect)) {
            game_.Fault("a rectangle at unmapped %08X", a.Addr(0));
          }
          colour = PeekColour(a.Addr(1));
        }
        const float* rect = record.rect;
        std::lock_guard<SimLock> lock(mutex_);
        DrawItem& item = Push(lock, DrawOp::Rect);
        item.x[0] = rect[0];
        item.y[0] = rect[1];
        item.x[1] = rect[2];
        item.y[1] = rect[3];
        item.colour = colour;
        return CallResult{};
      },
      "CSprite2d::DrawRect");
  game_.DefineFunction(
      HostAddress::SpriteDraw, CallConv::Thiscall,
      [this](const CallArgs& a) {
        // Position and size become two opposite corners: x 100 with width 50 gives 100 and 150.
        const float x[2] = {a.Float(0), a.Float(0) + a.Float(2)}, y[2] = {a.Float(1), a.Float(1) + a.Float(3)};
        Sprite(DrawOp::Sprite, a.self, x, y, a.Addr(4));
        return CallResult{};
      },
      "CSprite2d::Draw");
  game_.DefineFunction(
      HostAddress::SpriteDrawQuad, CallConv::Thiscall,
      [this](const CallArgs& a) {
        // The four corners arrive as x, y pairs, with the colour record's address behind them as
        // argument 8.
        const float x[4] = {a.Float(0), a.Float(2), a.Float(4), a.Float(6)};
        const float y[4] = {a.Float(1), a.Float(3), a.Float(5), a.Float(7)};
        Sprite(DrawOp::Quad, a.self, x, y, a.Addr(8));
        return CallResult{};
      },
      "CSprite2d::Draw (quad)");
  game_.DefineFunction(
      HostAddress::MessageShowNow, CallConv::Cdecl,
      [this](const CallArgs& a) {
        std::string text = game_.PeekString(a.Addr(0));
        const uint64_t now = game_.Clock().Ticks();
        std::lock_guard<SimLock> lock(mutex_);
        // The list keeps the text as it is at the call, while message_ keeps only its address,
        // which ShowMessages reads again for as long as it needs the text.
        subtitles_.push_back(std::move(text));
        // Replaces the message that is up, even if its time has not run out.
        message_ = {a.Addr(0), a.Word(1), static_cast<uint16_t>(a.Word(2)), a.Bool(3), now, false};
        messageUp_ = true;
        return CallResult{};
      },
      "CMessages::AddMessageJumpQ");
  // Room for a busy frame from the start.
  list_.items.reserve(1024);
  list_.texts.reserve(16384);
  queued_.reserve(256);
  queuedTexts_.reserve(4096);
  SetScreenSize(1920, 1080);
}

// [SECTION] The screen

void SimDraw::SetScreenSize(int32_t width, int32_t height) {
  // The size lives in the game's memory alone. Width and Height read it from there, so they also
  // see a change made by anything else that writes it.
  game_.Poke32(HostAddress::ScreenWidth, static_cast<uint32_t>(width));
  game_.Poke32(HostAddress::ScreenHeight, static_cast<uint32_t>(height));
}

int32_t SimDraw::Width() { return static_cast<int32_t>(game_.Peek32(HostAddress::ScreenWidth)); }

int32_t SimDraw::Height() { return static_cast<int32_t>(game_.Peek32(HostAddress::ScreenHeight)); }

// [SECTION] Recording

void SimDraw::StampScissor(DrawItem& item) {
  SimDevice& device = game_.Device();
  // The renderer exists only once the device has been created; without it the item keeps the blank
  // item's scissor values.
  if (!device.Address()) return;
  const SimRender& render = device.Render();
  item.scissorOn = render.RenderStateValue(render::RenderState::ScissorTestEnable) != 0;
  item.scissor = render.State().scissor;
}

// The lock parameter makes the caller show that it holds a lock, which must be the one on mutex_.
// The returned reference is good only until the next item is added, which may move the list.
DrawItem& SimDraw::Push(const std::lock_guard<SimLock>& /*held*/, DrawOp op) {
  DrawItem& item = list_.items.emplace_back(kBlankItem);
  item.op = op;
  StampScissor(item);
  return item;
}

// Every read and check comes before the item is added, so a sprite that faults on its own address
// or its texture leaves nothing in the list.
void SimDraw::Sprite(DrawOp op, HostAddr sprite, const float* x, const float* y, HostAddr colourRecord) {
  const uint32_t colour = PeekColour(colourRecord);
  HostAddr texture = 0;
  // The sprite object's first word is the address of its texture.
  if (!game_.PeekBytes(sprite, &texture, sizeof texture)) {
    game_.Fault("CSprite2d::Draw on %08X, which is unmapped", sprite);
    return;
  }
  // A sprite whose texture is no texture would take the game down with it.
  if (!game_.Textures().IsTexture(texture)) {
    game_.Fault("CSprite2d::Draw with %08X, which is no texture", texture);
    return;
  }
  char name[sizeof DrawItem::textureName] = {};
  // One byte less than the zeroed buffer is read, so the name always ends in a zero.
  game_.PeekBytes(texture + HostOffset::TextureName, name, sizeof name - 1);
  std::lock_guard<SimLock> lock(mutex_);
  DrawItem& item = Push(lock, op);
  // The caller's arrays hold just this many corners: four for a quad, two for an upright sprite.
  for (int i = 0; i < (op == DrawOp::Quad ? 4 : 2); ++i) {
    item.x[i] = x[i];
    item.y[i] = y[i];
  }
  item.colour = colour;
  item.texture = texture;
  std::memcpy(item.textureName, name, sizeof name);
}

void SimDraw::DeviceQuad(const float* vertices, const render::Texture* texture, bool opaque) {
  // From the strip's order to the sprite quad's: bottom-left, bottom-right, top-left, top-right.
  constexpr int kCorner[4] = {2, 3, 0, 1};
  // Counted in floats: a vertex has its position at 0 and 1 and its texture coordinates at 4 and
  // 5.
  constexpr int kStride = 6;
  std::lock_guard<SimLock> lock(mutex_);
  DrawItem& item = Push(lock, DrawOp::DeviceQuad);
  for (int i = 0; i < 4; ++i) {
    // Corner 0 comes from the strip's vertex 2, which starts at float 12.
    const float* vertex = vertices + kCorner[i] * kStride;
    item.x[i] = vertex[0];
    item.y[i] = vertex[1];
    item.u[i] = vertex[4];
    item.v[i] = vertex[5];
  }
  item.colour = 0xFFFFFFFF;
  // Only the pointer is kept; the item does not own the texture.
  item.deviceTexture = texture;
  item.opaque = opaque;
}

void SimDraw::DeviceTriangles(const TriangleCorner* corners, uint32_t count, const render::Texture* texture,
                              const render::Rect& clip) {
  if (count < 3) return;
  std::lock_guard<SimLock> lock(mutex_);
  DrawItem& item = Push(lock, DrawOp::Triangles);
  item.colour = 0xFFFFFFFF;
  item.deviceTexture = texture;
  // Overrides the scissor that Push has just taken from the device, as these triangles bring their
  // own clip.
  item.scissorOn = true;
  item.scissor = clip;
  item.cornersAt = static_cast<uint32_t>(list_.corners.size());
  // Corners that make no whole triangle are dropped: 8 of them are recorded as 6.
  item.cornerCount = count - count % 3;
  list_.corners.insert(list_.corners.end(), corners, corners + item.cornerCount);
}

uint32_t SimDraw::PeekColour(HostAddr record) {
  uint32_t rgba = 0;
  if (!game_.PeekBytes(record, &rgba, sizeof rgba)) game_.Fault("a colour record at unmapped %08X", record);
  return FromGameColour(rgba);
}

// Hands the string to take in pieces of at most 64 bytes, each valid only during that call. A zero
// address yields no piece and no fault. If a later piece is unmapped, the earlier ones have
// already been delivered.
template <class Take>
void SimDraw::ReadString(HostAddr address, Take take) {
  char piece[64];
  for (HostAddr at = address; at;) {
    // A read never crosses a page, so a string that ends just before an unmapped page is still
    // read. Starting 20 bytes before a page's end, the first piece is 20 bytes long and the next
    // up to 64.
    const uint32_t room = SimMemory::kPageSize - at % SimMemory::kPageSize;
    const uint32_t count = std::min<uint32_t>(sizeof piece, room);
    if (!game_.PeekBytes(at, piece, count)) {
      game_.Fault("a string runs into unmapped %08X", at);
      return;
    }
    const void* end = std::memchr(piece, 0, count);
    take(std::string_view(piece, end ? static_cast<size_t>(static_cast<const char*>(end) - piece) : count));
    at = end ? 0 : at + count;
  }
}

uint32_t SimDraw::AppendString(HostAddr address, std::string& out) {
  const size_t start = out.size();
  ReadString(address, [&](std::string_view piece) { out.append(piece); });
  return static_cast<uint32_t>(out.size() - start);
}

float SimDraw::StringWidth(const FontState& font, std::string_view text) {
  float width = 0.0f;
  // The cast keeps characters above 127 positive: the byte E9 is looked up as 233, not as a
  // negative number.
  for (const char c : text) width += SimFonts::CharWidth(font.style, static_cast<unsigned char>(c), font.proportional);
  return width * font.scaleX;
}

// [SECTION] What the plug-in drew

DisplayList SimDraw::List() {
  std::lock_guard<SimLock> lock(mutex_);
  // The caller gets a copy, which later drawing does not change.
  return list_;
}

FontState SimDraw::Font() { return CurrentFont(); }

FontState SimDraw::CurrentFont() const {
  FontState font;
  const uint32_t called = fontSettersCalled_.load(std::memory_order_acquire);
  // Unrolled, so that each setter's routine is known where it runs: a text is queued with
  // the state put together every time.
  [&]<size_t... I>(std::index_sequence<I...>) {
    const auto apply = [&](auto i) {
      // A setter that was never called leaves the default of FontState in place.
      if (!(called & (1u << i))) return;
      const uint64_t words = fontSetters_[i].load(std::memory_order_relaxed);
      // Undoes the packing done in Install: the first argument is the low half, the second the
      // high half.
      const uint32_t args[2] = {static_cast<uint32_t>(words), static_cast<uint32_t>(words >> 32)};
      kFontSetterRoutines[i].apply(font, CallArgs{0, args, 2});
    };
    (apply(std::integral_constant<size_t, I>{}), ...);
  }(std::make_index_sequence<kFontSetters>{});
  return font;
}

size_t SimDraw::QueuedTexts() {
  std::lock_guard<SimLock> lock(mutex_);
  return queued_.size();
}

int SimDraw::DrawFontsCount() {
  std::lock_guard<SimLock> lock(mutex_);
  return drawFontsCount_;
}

std::vector<std::string> SimDraw::Subtitles() {
  std::lock_guard<SimLock> lock(mutex_);
  return subtitles_;
}

void SimDraw::ShowMessages() {
  Message message;
  {
    std::lock_guard<SimLock> lock(mutex_);
    if (!messageUp_) return;
    // A message put up at tick 1000000 for 3000 ms is still up at 1002999 and comes down at
    // 1003000.
    if (game_.Clock().Ticks() - message_.since >= message_.durationMs) {
      messageUp_ = false;
      return;
    }
    // A copy, so that the game's memory is read without holding the lock.
    message = message_;
  }
  if (game_.IsReleasedScratch(message.text)) {
    {
      std::lock_guard<SimLock> lock(mutex_);
      messageUp_ = false;
    }
    game_.Fault("the message up reads its text at %08X, which the plug-in gave back", message.text);
    return;
  }
  // Read at display time, so what gets recorded is what the address holds now, not what it held
  // when the message was added.
  std::string text = game_.PeekString(message.text);
  std::lock_guard<SimLock> lock(mutex_);
  // However many times this runs while a message is up, it is recorded once.
  if (!message_.shown) {
    shownMessages_.push_back(
        {std::move(text), message.durationMs, message.flag, message.previousBrief, game_.FrameCount()});
    message_.shown = true;
  }
}

HostAddr SimDraw::MessageTextAddress() {
  std::lock_guard<SimLock> lock(mutex_);
  // The address stays even after the message has come down.
  return message_.text;
}

std::vector<ShownMessage> SimDraw::ShownMessages() {
  std::lock_guard<SimLock> lock(mutex_);
  return shownMessages_;
}

// Empties only what has been drawn. Texts still waiting for DrawFonts stay queued and appear in
// the frame that flushes them.
void SimDraw::BeginFrame() {
  std::lock_guard<SimLock> lock(mutex_);
  list_.items.clear();
  list_.texts.clear();
  list_.corners.clear();
}

// Goes further than BeginFrame, dropping the queued texts, the count and both message histories as
// well. The font state and the message that is up are kept.
void SimDraw::Clear() {
  std::lock_guard<SimLock> lock(mutex_);
  list_.items.clear();
  list_.texts.clear();
  list_.corners.clear();
  queued_.clear();
  queuedTexts_.clear();
  drawFontsCount_ = 0;
  subtitles_.clear();
  shownMessages_.clear();
}

}  // namespace sim
