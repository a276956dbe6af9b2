// Index
//   [SECTION] The renderer's state
//   [SECTION] The model
//   [SECTION] Programs and small textures
//   [SECTION] Targets
//   [SECTION] The model pass
//   [SECTION] The ink pass
//   [SECTION] Drawing
#include "phone/shell/Phone3DRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "data/PhoneSettings.h"
#include "host/Log.h"
#include "host/Platform.h"
#include "phone/shell/Phone3DShaders.h"
#include "render/DefaultPool.h"
#include "render/GameDevice.h"
#include "render/PixelLock.h"
#include "render/RenderDevice.h"
#include "render/ShaderCompiler.h"
#include "render/StateBlockGuard.h"

namespace Phone3DRenderer {
namespace {

using render::Com;
using render::Format;
using render::PoolHeld;
using render::RenderState;
using render::SamplerState;
namespace Address = render::Address;
namespace Filter = render::Filter;

// [SECTION] The renderer's state
// A model file larger than this is not a handset.
constexpr uint64_t kLargestModel = 16u * 1024 * 1024;
// Three floats at 0, three at 12 and two at 24, as the declaration made in LoadModelBytes lays
// them out. The same stride sizes the vertex buffer and steps the stream, so a change to
// ModelVertex must be matched there.
constexpr uint32_t kVertexStride = sizeof(ModelVertex);
// Opaque black, so anywhere the phone's screen is left undrawn stays solid on the display.
constexpr uint32_t kScreenClear = 0xFF000000;
// Fully transparent: a layer's alpha has to start at zero for the coverage added by its draws to
// be right.
constexpr uint32_t kLayerClear = 0x00000000;
// Multisample counts tried for the model, most first.
constexpr uint32_t kSampleCounts[] = {8, 4};

// The size is what the texture was made with, and zero while there is none. EnsureTexture compares
// it to decide on reuse, and the screen's size is also given to the surface program.
struct Target {
  PoolHeld<render::Texture> texture;
  uint32_t width = 0, height = 0;
};

// What the renderer keeps between calls. The defaults written here are also the state after
// ReleaseAll, which builds a new State in the same place, so a new member needs a default that
// means "nothing made yet".
struct State {
  // The model.
  Com<render::VertexBuffer> vertices;
  Com<render::IndexBuffer> indices;
  Com<render::VertexDecl> declaration;
  uint32_t vertexCount = 0;
  // Each slot's run in the one shared index buffer, counted in indices and not in triangles. A
  // count of zero marks a slot the model does not have.
  uint32_t slotStart[kSlotCount] = {}, slotCount[kSlotCount] = {};
  ModelMeasures measures;
  // Set last in a load, once both buffers are filled; DrawWith refuses to draw without it.
  bool loaded = false;
  // Programs and small textures.
  bool shadersTried = false;
  Com<render::VertexShader> vertexShader;
  Com<render::PixelShader> surfaceShader, inkShader;
  Com<render::Texture> taps;
  // Scratches, and what they were made for.
  Com<render::Texture> wear;
  // An attempt is remembered even when it gave no texture, so the same amount, seed and look are
  // not tried again at each draw.
  bool wearTried = false;
  float wearAmount = 0;
  uint32_t wearSeed = 0;
  bool wearStrong = false;
  // Targets.
  Target screen, glass, bend, model;
  // The multisampled surface is null when samples is zero, while a depth surface is needed either
  // way and must have the same sample count as the surface drawn into.
  PoolHeld<render::Surface> multisampled, depth;
  uint32_t samples = 0;
  uint32_t sampleLimit = kSampleCounts[0];
  // The game's target while one of ours is bound.
  Com<render::Surface> keptTarget, keptDepth;
  render::Viewport keptViewport{};
  // A flag of its own, because a null depth surface is a proper thing to have kept and cannot tell
  // whether anything is held.
  bool kept = false;
  // The last draw's display corners.
  float corners[6] = {};
  // Set once the corners are projected, before the passes run, so it can be true after a draw that
  // then failed.
  bool cornersValid = false;
};

// Never destroyed: the run's objects live until the process ends, and at the game's exit
// Direct3D may be gone before our globals.
State& S() {
  static State& state = *new State;
  return state;
}

// [SECTION] The model

bool ReadWhole(const std::string& path, std::vector<uint8_t>& bytes) {
  FILE* file = nullptr;
  if (Platform::OpenForReading(path, file) != Platform::OpenResult::Opened) return false;
  uint64_t size = 0;
  // The order matters: the size is read, then held against the limit, and only then is memory
  // taken for it, so an oversized file costs no allocation. The comma lets the resize stand inside
  // the condition.
  const bool read = Platform::FileSize(file, size) && size <= kLargestModel &&
                    (bytes.resize(static_cast<size_t>(size)), Platform::ReadAt(file, 0, bytes.data(), bytes.size()));
  std::fclose(file);
  return read;
}

// The declaration stays, since it depends on the vertex layout and not on the model. The slot
// ranges and measures stay too, but a cleared loaded flag keeps draws away from them until the
// next load writes them again.
void ReleaseModel(State& s) {
  s.vertices.Reset();
  s.indices.Reset();
  s.loaded = false;
  s.vertexCount = 0;
}

}  // namespace

// A file that cannot be read drops the earlier model as well, just as a bad one does in
// LoadModelBytes: after a failed load there is nothing to draw, never the old handset.
bool LoadModel(render::Device& device, const std::string& path, std::string& reason) {
  std::vector<uint8_t> bytes;
  if (!ReadWhole(path, bytes)) {
    ReleaseModel(S());
    reason = "cannot read " + path;
    return false;
  }
  return LoadModelBytes(device, bytes.data(), bytes.size(), reason);
}

// Parses, adjusts, measures and uploads, in that order. The earlier model goes before anything is
// checked, and each failure leaves loaded false with the reason filled in.
bool LoadModelBytes(render::Device& device, const uint8_t* bytes, size_t size, std::string& reason) {
  State& s = S();
  ReleaseModel(s);
  if (size < kChunkHeaderBytes) {
    reason = "the file is too short";
    return false;
  }
  ModelMesh mesh;
  const GeometryFault fault = ParseGeometry(bytes, size, mesh);
  if (fault != GeometryFault::None) {
    reason = Describe(fault);
    return false;
  }
  // The draw puts the screen target on this slot, and the measures take their width and middle
  // from the display, so a model without one is refused here.
  if (mesh.slots[kScreen].empty()) {
    reason = "the model has no display";
    return false;
  }
  // Done before the indices are gathered, the measures taken and the vertices copied, so that all
  // three see the same mesh.
  RelocateSideControls(mesh);
  std::vector<uint16_t> indices;
  for (uint32_t slot = 0; slot < kSlotCount; ++slot) {
    // Slots are laid end to end. With 300 indices in the first and 120 in the second, the starts
    // are 0 and 300, and the third begins at 420; an empty slot takes a start and a count of zero.
    s.slotStart[slot] = static_cast<uint32_t>(indices.size());
    s.slotCount[slot] = static_cast<uint32_t>(mesh.slots[slot].size());
    indices.insert(indices.end(), mesh.slots[slot].begin(), mesh.slots[slot].end());
  }
  if (!Measure(mesh, s.measures)) {
    reason = "the model's display has no width";
    return false;
  }
  const auto vertexBytes = static_cast<uint32_t>(mesh.vertices.size() * kVertexStride);
  const auto indexBytes = static_cast<uint32_t>(indices.size() * sizeof(uint16_t));
  // Managed buffers are kept by Direct3D in system memory too and come back by themselves after a
  // device reset, which is why ReleaseTargets leaves the model alone.
  s.vertices.Reset(render::CreateVertexBuffer(device, vertexBytes, render::Usage::WriteOnly, 0, render::Pool::Managed));
  s.indices.Reset(render::CreateIndexBuffer(device, indexBytes, render::Usage::WriteOnly, Format::Index16,
                                            render::Pool::Managed));
  // The pointer doubles as the sign of success: it stays non-null after the unlock and is only
  // tested from then on, not written through.
  void* vertexTarget = s.vertices ? render::LockVertexBuffer(s.vertices.Get(), 0, vertexBytes) : nullptr;
  if (vertexTarget) {
    std::memcpy(vertexTarget, mesh.vertices.data(), vertexBytes);
    render::UnlockVertexBuffer(s.vertices.Get());
  }
  void* indexTarget = s.indices ? render::LockIndexBuffer(s.indices.Get(), 0, indexBytes) : nullptr;
  if (indexTarget) {
    std::memcpy(indexTarget, indices.data(), indexBytes);
    render::UnlockIndexBuffer(s.indices.Get());
  }
  // Made by the first load and used again by later ones. Each element's offset follows from the
  // floats before it: three take 12 bytes, six take 24.
  if (!s.declaration) {
    const render::VertexElement elements[] = {{0, 3, 0}, {12, 3, 3}, {24, 2, 5}};
    s.declaration.Reset(render::CreateVertexDecl(device, elements, 3));
  }
  if (!vertexTarget || !indexTarget || !s.declaration) {
    ReleaseModel(s);
    reason = "the model's buffers could not be made";
    return false;
  }
  // Only now, with every buffer filled, does the model count as loaded.
  s.vertexCount = static_cast<uint32_t>(mesh.vertices.size());
  s.loaded = true;
  return true;
}

bool ModelLoaded() { return S().loaded; }
// A reference into the renderer's state, not a copy: the next load writes over it, and it says
// nothing useful until ModelLoaded is true.
const ModelMeasures& Measures() { return S().measures; }

// [SECTION] Programs and small textures
namespace {

// One program compiled and made, or, where the compiler refuses the text, assembled from its
// instructions; each refusal logged with the tool's own reason.
template <class Shader>
Shader* MakeProgram(render::Device& device, Shader* (*create)(render::Device&, const void*), const char* text,
                    const char* assembly, const char* what, const char* profile) {
  // The caller owns the program returned. A null result has been logged by then, so callers need
  // not log it again.
  std::vector<uint8_t> code;
  std::string reason;
  if (ShaderCompiler::CompileQuietly(text, kShaderSourceName, profile, kShaderFlags, code, reason)) {
    Shader* shader = create(device, code.data());
    if (!shader) Log::Print("phone: the device would not take the 3D phone's %s shader as %s", what, profile);
    return shader;
  }
  // A refusal without any reason is taken to mean there is no compiler at all, and the assembler
  // is not tried. With a reason, the compiler ran and refused the text, and the assembly is the
  // second chance.
  if (reason.empty()) {
    Log::Print("phone: the 3D phone's %s shader did not compile for %s: no shader compiler", what, profile);
    return nullptr;
  }
  Log::Print("phone: the 3D phone's %s shader did not compile for %s: %s", what, profile, reason.c_str());
  if (!ShaderCompiler::AssembleQuietly(assembly, kShaderSourceName, code, reason)) {
    Log::Print("phone: the 3D phone's %s shader did not assemble: %s", what, reason.c_str());
    return nullptr;
  }
  Shader* shader = create(device, code.data());
  // Both messages take exactly one name, so the single argument below serves whichever is chosen.
  Log::Print(shader ? "phone: the 3D phone's %s shader assembled instead"
                    : "phone: the device would not take the 3D phone's assembled %s shader",
             what);
  return shader;
}

// The outline's table goes to the ink program as a texture one texel high, each entry one texel of
// four floats. The caller owns the result; on an early return the holder lets the texture go.
render::Texture* MakeTaps(render::Device& device) {
  Com<render::Texture> taps(
      render::CreateTexture(device, kTapCount, 1, 1, render::Usage::None, Format::A32B32G32R32F, render::Pool::Managed));
  if (!taps) {
    Log::Print("phone: the device has no float texture for the 3D phone's outline");
    return nullptr;
  }
  float table[kTapCount][4];
  TapTable(table);
  PixelLock lock;
  // The texture has a single row, so the whole table is the length of one row.
  if (!lock.Level(taps.Get(), 0, Format::A32B32G32R32F, render::LockFlag::None) || !lock.CopyIn(table, sizeof table)) {
    Log::Print("phone: the 3D phone's outline taps could not be written");
    return nullptr;
  }
  // Unlocked while the holder still owns the texture; only then is it given away.
  lock.Unlock();
  return taps.Detach();
}

}  // namespace

// All four objects are made or none is kept. Each step runs only if the one before it succeeded,
// so a held tap texture proves the whole chain, and a failure anywhere clears the rest.
bool CreateShaders(render::Device& device) {
  State& s = S();
  if (s.vertexShader && s.surfaceShader && s.inkShader && s.taps) return true;
  // One attempt is made, so a device that refuses the programs is not asked, and the log not
  // filled, at every draw. A device without a native one does not use up the attempt; ReleaseAll
  // allows another.
  if (s.shadersTried || !device.native) return false;
  s.shadersTried = true;
  s.vertexShader.Reset(MakeProgram(device, &render::CreateVertexShader, kVertexShaderText, kVertexShaderAssembly,
                                   "vertex", kVertexProfile));
  if (s.vertexShader) {
    s.surfaceShader.Reset(MakeProgram(device, &render::CreatePixelShader, kSurfaceShaderText, kSurfaceShaderAssembly,
                                      "surface", kPixelProfile));
  }
  if (s.surfaceShader) {
    s.inkShader.Reset(MakeProgram(device, &render::CreatePixelShader, kInkShaderText, kInkShaderAssembly, "outline",
                                  kPixelProfile));
  }
  if (s.inkShader) s.taps.Reset(MakeTaps(device));
  if (s.taps) return true;
  s.vertexShader.Reset();
  s.surfaceShader.Reset();
  s.inkShader.Reset();
  return false;
}

namespace {

// The scratches' pixels, each mip level grey in all four channels, and what they are for.
struct WearPixels {
  // Tells filled pixels from an empty store; the amount, seed and look beside it say which request
  // they answer.
  bool made = false;
  float amount = 0;
  uint32_t seed = 0;
  bool strong = false;
  std::vector<uint32_t> levels[kWearLevels];
};

// The store between PrepareWearPixels, which fills it, and BuildWearTexture, which empties it.
// Both change it in place, so the two calls must not overlap.
WearPixels& Ahead() {
  static WearPixels& pixels = *new WearPixels;
  return pixels;
}

// Turns the wear's values into the top level, then halves it step by step for the smaller ones. It
// needs no device, which is what lets the work be done ahead.
void MakeWearPixels(float amount, uint32_t seed, bool strong, WearPixels& out) {
  const std::vector<float> values = WearValues(amount, seed, strong);
  std::vector<uint32_t>& first = out.levels[0];
  first.resize(values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    // Rounded to the nearest step: a value of 0.5 gives 127.5, which becomes 128, and the texel is
    // then 0x80808080.
    const auto grey = static_cast<uint32_t>(std::lround(255.0f * std::clamp(values[i], 0.0f, 1.0f)));
    first[i] = grey << 24 | grey << 16 | grey << 8 | grey;
  }
  uint32_t width = kWearWidth, height = kWearHeight;
  for (uint32_t index = 1; index < kWearLevels; ++index) {
    const std::vector<uint32_t>& level = out.levels[index - 1];
    // The loop below reads two texels each way from the level above, so that level must be at
    // least two wide and two high; kWearLevels has to end the chain before that fails.
    const uint32_t w = std::max(1u, width / 2), h = std::max(1u, height / 2);
    std::vector<uint32_t>& smaller = out.levels[index];
    smaller.assign(size_t{w} * h, 0);
    for (uint32_t y = 0; y < h; ++y) {
      for (uint32_t x = 0; x < w; ++x) {
        // Starting at 2 makes the division by 4 round to nearest. Texels of 10, 11, 11 and 11 sum
        // to 43; with the 2 that is 45, giving 11, where 43 alone would give 10. The low byte is
        // enough, since all four channels are equal.
        uint32_t sum = 2;
        for (int k = 0; k < 4; ++k) sum += level[size_t{2 * y + (k >> 1)} * width + 2 * x + (k & 1)] & 0xFF;
        const uint32_t grey = sum / 4;
        smaller[size_t{y} * w + x] = grey << 24 | grey << 16 | grey << 8 | grey;
      }
    }
    width = w;
    height = h;
  }
  out.made = true;
  // The request is stored as it was given, because BuildWearTexture accepts these pixels only if
  // all three match exactly.
  out.amount = amount;
  out.seed = seed;
  out.strong = strong;
}

}  // namespace

// Scratches switched off become an amount of zero, which the rest of the code reads as no wear:
// nothing is prepared and no texture is asked for.
void ScratchesFromSettings(HandsetPose& pose) {
  const PhoneSettings& settings = PhoneSettings::Get();
  pose.scratchAmount = settings.scratches ? settings.scratchAmount : 0.0f;
  pose.scratchSeed = HandsetPose::kScratchSeed;
  pose.scratchLookStrong = settings.scratchLookStrong;
}

void PrepareWearPixels(const HandsetPose& pose) {
  // The same clamp as in BuildWearTexture, which compares amounts for equality: 3.5 becomes 3 on
  // both sides, and the pixels made ahead are still found to fit.
  const float amount = std::clamp(pose.scratchAmount, 0.0f, 3.0f);
  if (amount > 0) MakeWearPixels(amount, pose.scratchSeed, pose.scratchLookStrong, Ahead());
}

// Returns whether s.wear holds scratches for this request. An unchanged request is answered from
// what is kept, so ModelPass can call this at every draw.
bool BuildWearTexture(render::Device& device, float amount, uint32_t seed, bool strong) {
  State& s = S();
  amount = std::clamp(amount, 0.0f, 3.0f);
  if (s.wearTried && s.wearAmount == amount && s.wearSeed == seed && s.wearStrong == strong) {
    return static_cast<bool>(s.wear);
  }
  // The old texture goes and the new request is noted before any work, so a failure further down
  // is remembered as the answer to this request. Another amount, seed or look, or ReleaseAll,
  // leads to a new attempt.
  s.wear.Reset();
  s.wearTried = true;
  s.wearAmount = amount;
  s.wearSeed = seed;
  s.wearStrong = strong;
  if (amount <= 0 || !device.native) return false;
  Com<render::Texture> wear(render::CreateTexture(device, kWearWidth, kWearHeight, kWearLevels, render::Usage::None,
                                                  Format::A8R8G8B8, render::Pool::Managed));
  if (!wear) return false;
  // The pixels worked out ahead serve once; otherwise they are made here, on the spot.
  WearPixels pixels = std::move(Ahead());
  // Moving empties the levels but leaves the made flag and the request standing. Without this
  // reset a later matching request would take the store for filled and copy from empty levels.
  Ahead() = WearPixels{};
  if (!(pixels.made && pixels.amount == amount && pixels.seed == seed && pixels.strong == strong)) {
    MakeWearPixels(amount, seed, strong, pixels);
  }
  uint32_t width = kWearWidth;
  for (uint32_t index = 0; index < kWearLevels; ++index) {
    PixelLock lock;
    // A row is four bytes a texel, and the width halves along with the levels made in
    // MakeWearPixels.
    if (!lock.Level(wear.Get(), index, Format::A8R8G8B8, render::LockFlag::None) ||
        !lock.CopyIn(pixels.levels[index].data(), width * 4)) {
      return false;  // drawn without scratches
    }
    width = std::max(1u, width / 2);
  }
  // Handed to the state only when every level is written, so a half-filled texture is never drawn.
  s.wear = std::move(wear);
  return true;
}

// Does the slow work before the first draw. Only the programs decide the result: the handset can
// be drawn without scratches, so a wear texture that fails is not reported.
bool Prepare(HostWord device, const HandsetPose& pose) {
  if (!device) return false;
  render::Device& bound = GameDevice::Bind(device);
  if (!CreateShaders(bound)) return false;
  if (pose.scratchAmount > 0) BuildWearTexture(bound, std::min(pose.scratchAmount, 3.0f), pose.scratchSeed,
                                               pose.scratchLookStrong);
  return true;
}

// [SECTION] Targets
namespace {

void ReleaseKept(State& s) {
  s.keptTarget.Reset();
  s.keptDepth.Reset();
  s.kept = false;
}

// The game's target, depth surface and viewport, kept once however many of ours are bound
// before the next end.
void KeepGameTarget(render::Device& device, State& s) {
  // If the glass is begun while the screen is still bound, the current target is already one of
  // ours. Keeping the first one means EndTarget still goes back to the game's.
  if (s.kept) return;
  s.keptTarget.Reset(render::GetRenderTarget(device, 0));
  s.keptDepth.Reset(render::GetDepthStencil(device));
  render::GetViewport(device, s.keptViewport);
  s.kept = true;
}

// A target of the right size is used again with its contents. Render targets must live in the
// default pool, which does not survive a device reset, so ReleaseTargets has to run before one.
bool EnsureTexture(render::Device& device, Target& target, uint32_t width, uint32_t height) {
  if (target.texture && target.width == width && target.height == height) return true;
  target.texture.Adopt(device, render::CreateTexture(device, width, height, 1, render::Usage::RenderTarget,
                                                     Format::A8R8G8B8, render::Pool::Default));
  // A failed creation leaves the size at zero along with the texture, and the next call tries
  // again.
  target.width = target.texture ? width : 0;
  target.height = target.texture ? height : 0;
  return static_cast<bool>(target.texture);
}

// A true result must be followed by the matching end: EndTarget for the screen, EndLayerTarget for
// the glass and the bend. The game's target is kept before ours replaces it, and a zero size is
// refused before anything changes.
bool BeginTarget(render::Device& device, Target& target, uint32_t width, uint32_t height, uint32_t clear,
                 bool layer) {
  State& s = S();
  if (width == 0 || height == 0 || !RenderDevice::CanDraw(device)) return false;
  if (!EnsureTexture(device, target, width, height)) return false;
  KeepGameTarget(device, s);
  const Com<render::Surface> surface(render::SurfaceLevel(target.texture.Get(), 0));
  if (!surface || !render::SetRenderTarget(device, 0, surface.Get())) {
    ReleaseKept(s);
    return false;
  }
  // In Direct3D 9 a bound depth surface must be no smaller than the target and of the same sample
  // count. The game's may be neither for ours, and these targets are drawn flat, so it is taken
  // off.
  render::SetDepthStencil(device, nullptr);
  render::Clear(device, render::ClearFlag::Target, clear, 1.0f, 0);
  if (layer) {
    // What is drawn on a layer adds its coverage to the layer's alpha, whatever it blends.
    render::SetRenderState(device, RenderState::SeparateAlphaBlendEnable, 1);
    render::SetRenderState(device, RenderState::SrcBlendAlpha, render::Blend::One);
    // Half coverage over half coverage gives 0.5 + 0.5 * (1 - 0.5) = 0.75, so alpha builds up
    // towards 1 and does not pass it.
    render::SetRenderState(device, RenderState::DestBlendAlpha, render::Blend::InvSrcAlpha);
    render::SetRenderState(device, RenderState::BlendOpAlpha, render::BlendOperation::Add);
  }
  return true;
}

}  // namespace

bool BeginScreenTarget(render::Device& device, uint32_t width, uint32_t height) {
  return BeginTarget(device, S().screen, width, height, kScreenClear, false);
}
bool BeginGlassTarget(render::Device& device, uint32_t width, uint32_t height) {
  return BeginTarget(device, S().glass, width, height, kLayerClear, true);
}
bool BeginBendTarget(render::Device& device, uint32_t width, uint32_t height) {
  return BeginTarget(device, S().bend, width, height, kLayerClear, true);
}

// Without a kept target this does nothing, so an end after a failed begin is harmless.
void EndTarget(render::Device& device) {
  State& s = S();
  if (!s.kept) return;
  render::SetRenderTarget(device, 0, s.keptTarget.Get());
  render::SetDepthStencil(device, s.keptDepth.Get());
  // Last, because setting a render target resets the viewport to the whole of it.
  render::SetViewport(device, s.keptViewport);
  ReleaseKept(s);
}

void EndLayerTarget(render::Device& device) {
  // Turning the switch off is enough: the separate alpha factors have no effect without it.
  render::SetRenderState(device, RenderState::SeparateAlphaBlendEnable, 0);
  EndTarget(device);
}

// Borrowed pointers, null until the target is made. A new size or ReleaseTargets replaces the
// texture, so they should be fetched again and not stored.
render::Texture* ScreenTarget() { return S().screen.texture.Get(); }
render::Texture* ModelTarget() { return S().model.texture.Get(); }

// Lets go of everything in the default pool, and of the game's surfaces held in between. A
// Direct3D 9 reset fails while such references are outstanding, whoever made the surfaces.
void ReleaseTargets() {
  State& s = S();
  for (Target* target : {&s.screen, &s.glass, &s.bend, &s.model}) {
    target->texture.Reset();
    target->width = target->height = 0;
  }
  s.multisampled.Reset();
  s.depth.Reset();
  ReleaseKept(s);
}

uint32_t ModelSamples() { return S().samples; }

// A limit of 4 passes over 8, and one below 4 leaves no multisampling. An unchanged limit returns
// early so that the targets are not made again for nothing.
void LimitSamples(uint32_t most) {
  State& s = S();
  if (s.sampleLimit == most) return;
  s.sampleLimit = most;
  s.model.texture.Reset();  // made again at the next draw, with the new limit
}

namespace {

// The model target the size of the game's target, with a multisampled surface and a depth
// surface of the most samples the device offers for both formats (none: the model is drawn
// straight into the model target).
bool EnsureModelTargets(render::Device& device, State& s, uint32_t width, uint32_t height) {
  // The multisampled surface is not asked about, since having none is a valid outcome.
  if (s.model.texture && s.depth && s.model.width == width && s.model.height == height) return true;
  if (!EnsureTexture(device, s.model, width, height)) return false;
  Format depthFormat = Format::D24X8;
  s.samples = 0;
  uint32_t quality = 0;
  for (const Format candidate : {Format::D24X8, Format::D16}) {
    for (const uint32_t count : kSampleCounts) {
      // The first count that passes is kept. The format is the outer loop, so D24X8 with 4 samples
      // is taken before D16 with 8.
      if (!s.samples && count <= s.sampleLimit && render::CheckMultiSample(device, Format::A8R8G8B8, candidate, count, quality)) {
        s.samples = count;
        depthFormat = candidate;
      }
    }
  }
  s.multisampled.Reset();
  if (s.samples) {
    s.multisampled.Adopt(device, render::CreateRenderTarget(device, width, height, Format::A8R8G8B8, s.samples, 0, false));
    // Without the colour surface the count drops to zero before the depth surface is made, because
    // the model then goes into the plain texture and the two must agree.
    if (!s.multisampled) s.samples = 0;
  }
  s.depth.Reset();
  for (const Format candidate : {depthFormat, Format::D16}) {
    // The chosen format first, then D16 if that could not be made.
    if (!s.depth) s.depth.Adopt(device, render::CreateDepthStencil(device, width, height, candidate, s.samples, 0, true));
  }
  // ModelTarget then gives null, not a texture nothing can be drawn into.
  if (!s.depth) s.model.texture.Reset();
  return static_cast<bool>(s.depth);
}

// [SECTION] The model pass

void Sampler(render::Device& device, uint32_t stage, render::Texture* texture, uint32_t filter, uint32_t mip,
             uint32_t addressU, uint32_t addressV) {
  render::SetTexture(device, stage, texture);
  render::SetSamplerState(device, stage, SamplerState::MinFilter, filter);
  render::SetSamplerState(device, stage, SamplerState::MagFilter, filter);
  render::SetSamplerState(device, stage, SamplerState::MipFilter, mip);
  render::SetSamplerState(device, stage, SamplerState::AddressU, addressU);
  render::SetSamplerState(device, stage, SamplerState::AddressV, addressV);
  // Every state the sampling depends on is set, since the game may have left others on these
  // stages; this one has texels read just as they are stored.
  render::SetSamplerState(device, stage, SamplerState::SrgbTexture, 0);
}

// Spelled out in full for the same reason: whatever the game left on, such as fog, scissor or
// alpha test, would otherwise change the model. The state block in DrawWith brings the game's
// values back.
void ModelStates(render::Device& device) {
  const std::pair<RenderState, uint32_t> states[] = {
      {RenderState::ZEnable, 1},
      {RenderState::ZFunc, render::Compare::LessEqual},
      {RenderState::ZWriteEnable, 1},
      {RenderState::CullMode, render::Cull::None},
      {RenderState::AlphaBlendEnable, 0},
      {RenderState::AlphaTestEnable, 0},
      {RenderState::FogEnable, 0},
      {RenderState::StencilEnable, 0},
      {RenderState::ScissorTestEnable, 0},
      {RenderState::ClipPlaneEnable, 0},
      {RenderState::ColorWriteEnable, render::ColourWrite::All},
      {RenderState::SrgbWriteEnable, 0},
      {RenderState::FillMode, render::Fill::Solid},
      {RenderState::SeparateAlphaBlendEnable, 0},
  };
  for (const auto& [state, value] : states) render::SetRenderState(device, state, value);
}

// The pixel constants that stay the same for every slot of a draw.
struct Frame {
  float constants[16][4] = {};
};

// Fills the registers shared by the whole draw. Numbers 5 and 6 are left at zero here, and
// ModelPass writes them for each slot.
Frame FrameConstants(const State& s, const VertexTransform& t, const HandsetPose& pose, const Phone3DLight& light,
                     float width, float height, float box[4], bool wear) {
  Frame f;
  auto set = [&](int reg, float x, float y, float z, float w) {
    f.constants[reg][0] = x;
    f.constants[reg][1] = y;
    f.constants[reg][2] = z;
    f.constants[reg][3] = w;
  };
  set(0, light.direction[0], light.direction[1], light.direction[2], 0);
  set(1, light.sun[0], light.sun[1], light.sun[2], light.sun[3]);
  set(2, light.ambient[0], light.ambient[1], light.ambient[2], 1);
  set(3, light.environment[0], light.environment[1], light.environment[2], light.liveMirror ? 1.0f : 0.0f);
  set(4, width / 2, height / 2, 1.2f * height, 0);
  set(7, box[0], box[1], std::max(box[2], 1.0f), std::max(box[3], 1.0f));
  set(8, static_cast<float>(s.screen.width), static_cast<float>(s.screen.height), pose.screenEffect, 0);
  const float axes[3][3] = {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}};  // the model's -x, +z and +y
  for (int a = 0; a < 3; ++a) {
    // Turned into the viewer's space once for the draw, into registers 9 to 11.
    ToViewer(t, axes[a], f.constants[9 + a]);
    f.constants[9 + a][3] = 0;
  }
  set(12, pose.screenRect[0], pose.screenRect[1], pose.screenRect[2], pose.screenRect[3]);
  float look[3];
  // With the strong look and a wear texture, register 13 becomes 1, 6, 1.3 and 0.35; without the
  // texture its first number is 0.
  WearLook(pose.scratchLookStrong, look);
  set(13, wear ? 1.0f : 0.0f, look[0], look[1], look[2]);
  set(14, std::max(light.liveWindow[0], 0.05f), std::max(light.liveWindow[1], 0.05f), 0, 0);
  set(15, pose.bendLayerReady ? 1.0f : 0.0f, 0.03f, 0.9f, 0);
  return f;
}

// Draws the handset into the model target, which the ink pass then reads. It leaves that target
// bound and its states set; DrawWith puts the game's back, on failure too.
bool ModelPass(render::Device& device, State& s, const Programs& programs, const VertexTransform& t,
               const HandsetPose& pose, const Phone3DLight& light, const SlotTextures& textures,
               render::Texture* environment, float width, float height, float box[4]) {
  const Com<render::Surface> modelLevel(render::SurfaceLevel(s.model.texture.Get(), 0));
  // With samples the drawing goes to the multisampled surface and is resolved at the end; without,
  // straight into the texture's own level.
  render::Surface* drawn = s.samples ? s.multisampled.Get() : modelLevel.Get();
  bool ok = drawn && render::SetRenderTarget(device, 0, drawn) && render::SetDepthStencil(device, s.depth.Get());
  if (!ok) return false;
  render::SetViewport(device, {0, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(height), 0.0f, 1.0f});
  // Cleared to transparent, so pixels the model does not cover have zero alpha when the ink pass
  // reads them.
  ok = render::Clear(device, render::ClearFlag::Target | render::ClearFlag::ZBuffer, 0x00000000, 1.0f, 0);

  render::SetVertexShader(device, programs.vertex);
  render::SetPixelShader(device, programs.surface);
  render::SetVertexDecl(device, s.declaration.Get());
  render::SetStreamSource(device, s.vertices.Get(), kVertexStride);
  render::SetIndices(device, s.indices.Get());
  ModelStates(device);

  float vertex[7][4];
  VertexConstants(t, vertex);
  render::SetVertexConstants(device, 0, &vertex[0][0], 7);

  const bool glassLayer = pose.glassLayerReady && s.glass.texture;
  // The bend is used only together with the glass, whatever the pose says of it.
  const bool bendLayer = glassLayer && pose.bendLayerReady && s.bend.texture;
  const bool wear = pose.scratchAmount > 0 &&
                    BuildWearTexture(device, std::min(pose.scratchAmount, 3.0f), pose.scratchSeed, pose.scratchLookStrong);
  // A copy with the flag corrected, so the constants tell the program what is really bound and not
  // just what the caller had ready.
  HandsetPose layers = pose;
  layers.bendLayerReady = bendLayer;
  Frame frame = FrameConstants(s, t, layers, light, width, height, box, wear);
  Sampler(device, 1, environment, Filter::Linear, Filter::Linear, light.liveMirror ? Address::Mirror : Address::Wrap,
          light.liveMirror ? Address::Mirror : Address::Clamp);
  // The layers have a single level, so no mip filter; the scratches on stage 3 have a chain and
  // use it.
  Sampler(device, 2, glassLayer ? s.glass.texture.Get() : nullptr, Filter::Linear, Filter::None, Address::Clamp,
          Address::Clamp);
  Sampler(device, 3, wear ? s.wear.Get() : nullptr, Filter::Linear, Filter::Linear, Address::Clamp, Address::Clamp);
  Sampler(device, 4, bendLayer ? s.bend.texture.Get() : nullptr, Filter::Linear, Filter::None, Address::Clamp,
          Address::Clamp);

  for (uint32_t slot = 0; slot < kSlotCount; ++slot) {
    if (!s.slotCount[slot]) continue;
    Sampler(device, 0, textures[slot], Filter::Linear, Filter::Linear, Address::Clamp, Address::Clamp);
    const SlotMaterial& m = kSlotMaterials[slot];
    const float front = IsFrontSlot(slot) ? 1.0f : 0.0f;
    // The first row is the slot's material. The second tells the program whether this is the
    // display, how bright it is, whether to lay the glass layer over it and whether the slot faces
    // front.
    const float perSlot[2][4] = {{m.gloss, m.smoothness, m.metal, m.mirror},
                                 {slot == kScreen ? 1.0f : 0.0f, pose.brightness, glassLayer ? front : 0.0f, front}};
    std::copy_n(perSlot[0], 4, frame.constants[5]);
    std::copy_n(perSlot[1], 4, frame.constants[6]);
    render::SetPixelConstants(device, 0, &frame.constants[0][0], 16);
    // The draw stands before the old result, so one that fails does not stop the others yet still
    // makes the pass fail. 300 indices make 100 triangles.
    ok = render::DrawIndexed(device, render::Primitive::TriangleList, 0, 0, s.vertexCount, s.slotStart[slot],
                             s.slotCount[slot] / 3) &&
         ok;
  }
  // A multisampled surface cannot be read as a texture, so its samples are resolved into the model
  // texture here.
  if (s.samples) ok = render::StretchRect(device, s.multisampled.Get(), nullptr, modelLevel.Get(), nullptr, false) && ok;
  return ok;
}

// [SECTION] The ink pass

bool InkPass(render::Device& device, State& s, const Programs& programs, const HandsetPose& pose,
             const render::Rect& rect, float width, float height, float inkScale, float seconds) {
  // The order and size must match the vertex format set below: four floats of position, then one
  // pair of texture coordinates, 24 bytes in all.
  struct Vertex {  // XyzRhw | Tex1
    float x, y, z, rhw, u, v;
  };
  // The positions are already in pixels, so no vertex program is needed.
  render::SetVertexShader(device, nullptr);
  render::SetPixelShader(device, programs.ink);
  render::SetFvf(device, render::Fvf::XyzRhw | render::Fvf::Tex1);
  render::SetRenderState(device, RenderState::ZEnable, 0);
  render::SetRenderState(device, RenderState::ZWriteEnable, 0);
  render::SetRenderState(device, RenderState::AlphaBlendEnable, 1);
  render::SetRenderState(device, RenderState::SrcBlend, render::Blend::SrcAlpha);
  render::SetRenderState(device, RenderState::DestBlend, render::Blend::InvSrcAlpha);
  render::SetRenderState(device, RenderState::BlendOp, render::BlendOperation::Add);
  render::SetRenderState(device, RenderState::SeparateAlphaBlendEnable, 0);
  // The model pass left its layers and scratches on these stages; stages 0 and 1 are bound anew
  // just below.
  for (uint32_t stage = 2; stage <= 4; ++stage) render::SetTexture(device, stage, nullptr);
  // Point sampling reads single texels unmixed. The model texture is the size of the game's
  // target, so pixel and texel match one to one.
  Sampler(device, 0, s.model.texture.Get(), Filter::Point, Filter::None, Address::Clamp, Address::Clamp);
  Sampler(device, 1, programs.taps, Filter::Point, Filter::None, Address::Clamp, Address::Clamp);
  // Packed as alpha, red, green, blue from the top byte, and handed over as red, green, blue,
  // alpha: 0xFF204060 gives about 0.125, 0.251, 0.376 and 1.
  const uint32_t ink = pose.ink;
  const float constants[2][4] = {
      {width, height, seconds, inkScale},
      {static_cast<float>(ink >> 16 & 0xFF) / 255, static_cast<float>(ink >> 8 & 0xFF) / 255,
       static_cast<float>(ink & 0xFF) / 255, static_cast<float>(ink >> 24) / 255},
  };
  render::SetPixelConstants(device, 0, &constants[0][0], 2);
  const auto left = static_cast<float>(rect.left), top = static_cast<float>(rect.top);
  const auto right = static_cast<float>(rect.right), bottom = static_cast<float>(rect.bottom);
  // Direct3D 9 has pixel centres on whole numbers, hence the half pixel. With left at 100 and a
  // width of 1000, the edge is at 99.5 with u = 0.1, and pixel 100 reads u = 0.1005, the middle of
  // texel 100.
  const Vertex quad[4] = {{left - 0.5f, top - 0.5f, 0, 1, left / width, top / height},
                          {right - 0.5f, top - 0.5f, 0, 1, right / width, top / height},
                          {left - 0.5f, bottom - 0.5f, 0, 1, left / width, bottom / height},
                          {right - 0.5f, bottom - 0.5f, 0, 1, right / width, bottom / height}};
  return render::DrawUp(device, render::Primitive::TriangleStrip, 2, quad, sizeof(Vertex));
}

}  // namespace

// [SECTION] Drawing

bool DrawWith(render::Device& device, const Programs& programs, const HandsetPose& pose, const Phone3DLight& light,
              const SlotTextures& textures, render::Texture* environment, float inkScale, float seconds) {
  // Everything that can be refused cheaply is checked before the device's state is touched: the
  // model, the environment, all the programs and the device itself.
  State& s = S();
  if (!s.loaded || !s.declaration || !environment || !programs.vertex || !programs.surface || !programs.ink ||
      !programs.taps || !RenderDevice::CanDraw(device)) {
    return false;
  }
  // The display shows the screen target.
  SlotTextures withScreen;
  std::copy_n(textures, kSlotCount, withScreen);
  withScreen[kScreen] = s.screen.texture.Get();
  for (uint32_t slot = 0; slot < kSlotCount; ++slot) {
    // Every slot needs a texture, even one the model has no triangles for, and the display needs a
    // screen target that has been begun at least once.
    if (!withScreen[slot]) return false;
  }
  // The game's target, its depth surface and its viewport, given back on every way out.
  const Com<render::Surface> gameTarget(render::GetRenderTarget(device, 0));
  // May be null when the game has no depth surface, and is then set back as null.
  const Com<render::Surface> gameDepth(render::GetDepthStencil(device));
  render::Viewport viewport{};
  render::SurfaceDesc desc;
  if (!gameTarget || !render::GetViewport(device, viewport) || !render::Desc(gameTarget.Get(), desc)) return false;
  const auto width = static_cast<float>(desc.width), height = static_cast<float>(desc.height);
  if (!EnsureModelTargets(device, s, desc.width, desc.height)) return false;
  StateBlockGuard guard(device);
  // Without a captured block the game's states could not be given back, so nothing is drawn.
  if (!guard.Captured()) return false;

  const VertexTransform t = BuildTransform(pose, s.measures, width, height);
  // Starts inside out, so the first projected corner sets both ends.
  float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
  for (int corner = 0; corner < 8; ++corner) {
    // The three bits of the number pick the largest or smallest value on each axis: corner 5 is
    // the largest x, the smallest y and the largest z.
    const float p[3] = {(corner & 1) ? s.measures.max[0] : s.measures.min[0],
                        (corner & 2) ? s.measures.max[1] : s.measures.min[1],
                        (corner & 4) ? s.measures.max[2] : s.measures.min[2]};
    const ProjectedPoint at = Project(t, p);
    lo[0] = std::min(lo[0], at.x);
    lo[1] = std::min(lo[1], at.y);
    hi[0] = std::max(hi[0], at.x);
    hi[1] = std::max(hi[1], at.y);
  }
  // Half the width, and half of a height taken as one and a half widths: a display 4 wide gives 2
  // and 3, so it is 4 by 6.
  const float hw = s.measures.screenWidth / 2, hh = 0.75f * s.measures.screenWidth;
  const float* m = s.measures.screenMiddle;
  const float display[3][3] = {{m[0] + hw, m[1], m[2] + hh}, {m[0] - hw, m[1], m[2] + hh}, {m[0] + hw, m[1], m[2] - hh}};
  for (int i = 0; i < 3; ++i) {
    const ProjectedPoint at = Project(t, display[i]);
    // In the order of the points above: +x +z, then -x +z, then +x -z. The fourth corner is not
    // kept.
    s.corners[2 * i] = at.x + 0.5f;
    s.corners[2 * i + 1] = at.y + 0.5f;
  }
  s.cornersValid = true;

  // Room for the outline outside the handset's box: 16 pixels at an ink scale of 1, 30 at a scale
  // of 2.
  const float margin = inkScale * 14 + 2;
  const render::Rect rect{static_cast<int32_t>(std::clamp(std::floor(lo[0] - margin), 0.0f, width)),
                          static_cast<int32_t>(std::clamp(std::floor(lo[1] - margin), 0.0f, height)),
                          static_cast<int32_t>(std::clamp(std::ceil(hi[0] + margin), 0.0f, width)),
                          static_cast<int32_t>(std::clamp(std::ceil(hi[1] + margin), 0.0f, height))};
  // A handset wholly off the target is clamped to an empty rectangle, and the draw returns false
  // before either pass.
  if (rect.right <= rect.left || rect.bottom <= rect.top) return false;
  // The box without the margin, as origin and size. FrameConstants raises each size to at least 1,
  // so a division by it stays finite.
  float box[4] = {lo[0], lo[1], hi[0] - lo[0], hi[1] - lo[1]};

  bool ok = ModelPass(device, s, programs, t, pose, light, withScreen, environment, width, height, box);
  // Done whether or not the model pass worked, and before the ink pass, which draws to the game's
  // target while reading the model texture.
  render::SetRenderTarget(device, 0, gameTarget.Get());
  render::SetDepthStencil(device, gameDepth.Get());
  render::SetViewport(device, viewport);
  // Skipped after a failed model pass, whose texture may hold an incomplete picture.
  ok = ok && InkPass(device, s, programs, pose, rect, width, height, inkScale, seconds);
  // The state block holds no targets: the viewport is the game's again once it is applied.
  return ok;
}

// DrawWith with the renderer's own programs, made on first use. The pointers are borrowed from the
// state, which holds them through the call.
bool Draw(render::Device& device, const HandsetPose& pose, const Phone3DLight& light, const SlotTextures& textures,
          render::Texture* environment, float inkScale, float seconds) {
  State& s = S();
  if (!CreateShaders(device)) return false;
  const Programs programs{s.vertexShader.Get(), s.surfaceShader.Get(), s.inkShader.Get(), s.taps.Get()};
  return DrawWith(device, programs, pose, light, textures, environment, inkScale, seconds);
}

bool ScreenCorners(float corners[6]) {
  const State& s = S();
  // When there are no corners yet, the caller's array is left as it was.
  if (s.cornersValid) std::copy_n(s.corners, 6, corners);
  return s.cornersValid;
}

// Back to the state of a fresh start, with the tried flags cleared too, so programs and scratches
// can be made again. The model must be loaded anew; pixels waiting in Ahead are not touched.
void ReleaseAll() {
  ReleaseTargets();
  State& s = S();
  // Destroyed and rebuilt at the same address, so the static reference in S stays good. The
  // destructor comes first because it gives up the Direct3D objects still held.
  s.~State();
  new (&s) State;
}

}  // namespace Phone3DRenderer
