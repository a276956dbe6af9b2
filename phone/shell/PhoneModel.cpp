// Index
//   [SECTION] Reading the model
//   [SECTION] Reflections
//   [SECTION] Measuring the copy
//   [SECTION] The hand-held model
//   [SECTION] The weapon pass
//   [SECTION] The weapon icon
#include "phone/shell/PhoneModel.h"

#include <algorithm>

#include "host/Draw2D.h"
#include "host/GameState.h"
#include "host/Log.h"
#include "host/Platform.h"
#include "host/Text.h"
#include "phone/kit/PhoneDraw.h"
#include "phone/kit/SpriteCache.h"
#include "phone/kit/SpriteSlots.h"
#include "phone/shell/PhonePose.h"
#include "phone/shell/PhoneState.h"
#include "phone/shell/ShellGlobals.h"

namespace PhoneModel {
namespace {

// What the hooked weapon pass should draw. RequestDraw replaces it whole and the hook does not
// clear it, so one request is drawn on each pass until another replaces it or the copy is
// destroyed.
struct DrawRequest {
  bool requested = false;
  SettingsVector turn{};
  SettingsVector offset{};
  bool flip = false;
};

// The clump addresses differ in ownership: copy is made here and destroyed by DestroyCopy, before
// is borrowed from the game while the swap lasts, and copiedFrom only serves to notice that the
// record's clump has changed.
struct ModelRecord {
  DrawRequest request;
  int weaponPassHooked = -1;  // -1 not tried, else whether a call was redirected
  HostAddr loaded = 0;        // the hand-held model's clump
  bool swapped = false;
  HostAddr before = 0;        // model 330's clump before the swap
  HostAddr copy = 0;          // the drawing copy, and the clump it was cloned from
  HostAddr copiedFrom = 0;
  int longestAxis = 1;
  float centre[3] = {};
};

ModelRecord g_model;

constexpr const char* kTextureSlot = "ostrelle_phone_model";
constexpr uint32_t kPathBytes = 1024;
constexpr uint32_t kMatrixBytes = 64;
// A vertex count outside 1 to this limit is taken for a misread, and the atomic is left out of the
// measuring.
constexpr int32_t kMaxVertices = 200000;

// Gives 0 both for a null address and for one that cannot be read, so callers have a single
// failure value to test. Addresses in the game are 4 bytes wide.
HostAddr ReadAddr(HostAddr at) {
  HostAddr value = 0;
  return at && HostMem::SafeRead(at, &value, 4) == 4 ? value : 0;
}

// The table holds one 4-byte pointer per model, so model 330 lies 1320 bytes in. It is looked up
// afresh at each call, which follows a table or record that has been replaced.
HostAddr CellphoneRecord() {
  const HostAddr table = ReadAddr(HostAddress::ModelInfoTablePtr);
  return table ? ReadAddr(table + 4 * static_cast<uint32_t>(HostAddress::CellphoneModel)) : 0;
}

HostAddr ClumpOf(HostAddr record) { return ReadAddr(record + HostOffset::ModelInfoClump); }

// The object's first word points to its table of virtual functions. The entry is an index, not a
// byte offset: entry 5 lies 20 bytes in.
HostAddr VirtualEntry(HostAddr object, uint32_t entry) { return ReadAddr(ReadAddr(object) + 4 * entry); }

HostAddr Engine() { return ReadAddr(HostAddress::RwEngineInstance); }

// [SECTION] Reading the model

// Reads the clump chunk of a model file with the slot's textures current; 0 when the file
// holds none.
HostAddr ReadClump(const std::string& path, int32_t slot) {
  HostMem::HostBlock<kPathBytes> name;
  char text[kPathBytes] = {};
  // At most 1023 characters are copied into a zeroed buffer, so the last byte always ends the
  // string. It then goes into a block the game can address.
  path.copy(text, kPathBytes - 1);
  HostMem::WriteBytes(name.Addr(), text, kPathBytes);
  // The clump's materials look up their textures by name in the current dictionary while the clump
  // is being read, so the slot must be current before that. Nothing may return between this push
  // and the pop below, or the game would go on with the phone's dictionary.
  HostCall::Cdecl<void>(HostAddress::TxdPushCurrent);
  HostCall::Cdecl<void>(HostAddress::TxdSetCurrent, slot);
  HostAddr clump = 0;
  const HostAddr stream =
      HostCall::Cdecl<HostAddr>(HostAddress::StreamOpen, HostAddress::StreamFileName, HostAddress::StreamRead, name.Addr());
  if (stream) {
    if (HostCall::Cdecl<bool>(HostAddress::StreamFindChunk, stream, HostAddress::ClumpChunk, HostAddr{0}, HostAddr{0})) {
      clump = HostCall::Cdecl<HostAddr>(HostAddress::ClumpStreamRead, stream);
    }
    HostCall::Cdecl<bool>(HostAddress::StreamClose, stream, HostAddr{0});
  }
  HostCall::Cdecl<void>(HostAddress::TxdPopCurrent);
  return clump;
}

// [SECTION] Reflections

float g_strength = 1.0f;
// These carry MakeReflective's arguments to the material callback and count its calls. They have
// to be set before the walk over the clump starts.
HostAddr g_environment = 0;
HostAddr g_cameraFrame = 0;
int g_reflecting = 0;

float Coefficient(HostAddr material) {
  struct Shine {
    const char* texture;
    float coefficient;
  };
  static constexpr Shine kShines[] = {{"op_chrome", 1.0f}, {"op_lens", 0.8f},   {"op_front", 0.45f},
                                      {"op_back", 0.3f},   {"op_screen", 0.15f}, {"op_black", 0.08f}};
  // One byte longer than the 32 that are read, so a name that fills its whole field still ends in
  // a zero.
  char name[33] = {};
  const HostAddr texture = ReadAddr(material + HostOffset::MaterialTexture);
  if (!texture || HostMem::SafeRead(texture + HostOffset::TextureName, name, 32) != 32) return 1.0f;
  for (const Shine& shine : kShines) {
    if (Text::EqualsNoCase(name, shine.texture)) return shine.coefficient;
  }
  return 1.0f;
}

// The effect type is set before the map, because the map's set-up fills in the effect data the
// first call creates. The material is returned because a null from a RenderWare callback ends the
// walk.
HostAddr OSTRELLE_CDECL ReflectMaterial(HostAddr material, HostAddr) {
  HostCall::Cdecl<HostAddr>(HostAddress::MatFXMaterialSetEffects, material, HostAddress::MatFXEnvironmentMap);
  HostCall::Cdecl<HostAddr>(HostAddress::MatFXMaterialSetupEnvMap, material, g_environment, g_cameraFrame, false,
                            Coefficient(material) * g_strength);
  ++g_reflecting;
  return material;
}

// Effects have to be enabled on the atomic as well as on its materials; without that the atomic is
// drawn without its environment map.
HostAddr OSTRELLE_CDECL ReflectAtomic(HostAddr atomic, HostAddr) {
  HostCall::Cdecl<HostAddr>(HostAddress::MatFXAtomicEnable, atomic);
  HostCall::Cdecl<HostAddr>(HostAddress::GeometryForAllMaterials, ReadAddr(atomic + HostOffset::AtomicGeometry),
                            HostMem::CodeAddress(ReflectMaterial), HostAddr{0});
  return atomic;
}

// [SECTION] Measuring the copy

struct Bounds {
  // Low starts far above and high far below any real vertex, so the first one read sets both. The
  // flag tells an empty box from a measured one.
  float low[3] = {1e30f, 1e30f, 1e30f};
  float high[3] = {-1e30f, -1e30f, -1e30f};
  bool any = false;
};

// The callback has no pointer of ours to carry (the game's data word is 32 bits): the box
// being measured lies here.
Bounds g_bounds;

// Widens the box by the atomic's vertices as stored, without applying its frame. An atomic that
// cannot be read is passed over by returning it as usual, so the others are still measured.
HostAddr OSTRELLE_CDECL MeasureAtomic(HostAddr atomic, HostAddr) {
  Bounds& bounds = g_bounds;
  const HostAddr geometry = ReadAddr(atomic + HostOffset::AtomicGeometry);
  int32_t count = 0;
  if (!geometry || HostMem::SafeRead(geometry + HostOffset::GeometryVertexCount, &count, 4) != 4 || count < 1 ||
      count > kMaxVertices) {
    return atomic;
  }
  const HostAddr vertices = ReadAddr(ReadAddr(geometry + HostOffset::GeometryMorphTarget) + HostOffset::MorphTargetVertices);
  float v[3];
  for (int32_t i = 0; vertices && i < count; ++i) {
    if (HostMem::SafeRead(vertices + 12u * static_cast<uint32_t>(i), v, sizeof v) != sizeof v) break;
    for (int k = 0; k < 3; ++k) {
      bounds.low[k] = std::min(bounds.low[k], v[k]);
      bounds.high[k] = std::max(bounds.high[k], v[k]);
    }
    bounds.any = true;
  }
  return atomic;
}

// Finds the centre and the longest axis that the flip turns about. A side running from -0.02 to
// 0.10 has an extent of 0.12 and a centre of 0.04.
void Measure(HostAddr clump) {
  g_bounds = Bounds{};
  HostCall::Cdecl<HostAddr>(HostAddress::ClumpForAllAtomics, clump, HostMem::CodeAddress(MeasureAtomic), HostAddr{0});
  const Bounds& bounds = g_bounds;
  g_model.longestAxis = 1;
  if (!bounds.any) {
    Log::Print("phone model: its vertices could not be read - turned about y");
    return;
  }
  float extents[3];
  for (int k = 0; k < 3; ++k) {
    extents[k] = bounds.high[k] - bounds.low[k];
    g_model.centre[k] = (bounds.high[k] + bounds.low[k]) / 2.0f;
  }
  g_model.longestAxis = LongestAxis(extents);
  Log::Print("phone model: %.3f x %.3f x %.3f, longest along %c", extents[0], extents[1], extents[2],
             "xyz"[g_model.longestAxis]);
}

// Also withdraws the draw request. DrawInHand comes through here whenever it makes a new copy, so
// the request has to be made again for later passes. Only the flag is cleared: turn, offset and
// flip stay intact for a draw that is already under way.
void DestroyCopy() {
  if (g_model.copy) HostCall::Cdecl<bool>(HostAddress::ClumpDestroy, g_model.copy);
  g_model.copy = g_model.copiedFrom = 0;
  g_model.request.requested = false;
}

// The engine writes the value through a pointer, so it needs a block in the game's reach. The
// block is zeroed first, so that it never holds a stray value.
int32_t RenderState(HostAddr engine, int32_t state) {
  HostMem::HostBlock<4> value;
  HostMem::Write32(value.Addr(), 0);
  HostCall::Cdecl<bool>(ReadAddr(engine + HostOffset::EngineRenderStateGet), state, value.Addr());
  return static_cast<int32_t>(HostMem::Read32(value.Addr()));
}

void SetRenderState(HostAddr engine, int32_t state, uint32_t value) {
  HostCall::Cdecl<bool>(ReadAddr(engine + HostOffset::EngineRenderStateSet), state, value);
}

}  // namespace

// [SECTION] The hand-held model

bool Load(const std::string& modelPath, const std::string& texturePath) {
  // Everything that can fail comes before g_model.loaded is set, so after a failure
  // SwapIntoModel330 and MakeReflective do nothing. The textures are loaded before the model
  // because reading the clump needs their slot.
  if (!Platform::FileExists(modelPath) || !Platform::FileExists(texturePath)) {
    Log::Print("phone model: no %s - the game's phone is used", modelPath.c_str());
    return false;
  }
  const HostAddr record = CellphoneRecord();
  const int32_t slot = SpriteSlots::Load(kTextureSlot, texturePath);
  if (slot < 0 || !record) {
    Log::Print("phone model: could not load %s", texturePath.c_str());
    return false;
  }
  const HostAddr clump = ReadClump(modelPath, slot);
  if (!clump) {
    Log::Print("phone model: %s is not a model the game can read", modelPath.c_str());
    return false;
  }
  // The set-up call below goes through the record's virtual table, which is only right for a clump
  // model. The create-instance entry identifies the kind; on a mismatch the new clump has no owner
  // yet and is destroyed here.
  if (VirtualEntry(record, HostOffset::ModelInfoVtableCreateInstance) != HostAddress::ClumpModelCreateInstance) {
    Log::Print("phone model: model 330 is not the cellphone this expects (vtable %08X) - the game's phone is used",
               ReadAddr(record));
    HostCall::Cdecl<bool>(HostAddress::ClumpDestroy, clump);
    return false;
  }
  // The record's own set-up readies the clump for the game; the game's phone stays until the swap.
  const HostAddr previous = ClumpOf(record);
  HostCall::Thiscall<void>(VirtualEntry(record, HostOffset::ModelInfoVtableSetClump), record, clump);
  HostMem::Write32(record + HostOffset::ModelInfoClump, previous);
  g_model.loaded = clump;
  Log::Print("phone model: loaded %s", modelPath.c_str());
  return true;
}

// Changes the materials of the loaded clump, so Load must have succeeded first. Without a camera
// nothing is changed and the call can be made again later.
void MakeReflective(HostAddr texture, float strength) {
  if (!g_model.loaded || !texture) return;
  const HostAddr camera = ReadAddr(HostAddress::SceneCamera);
  if (!camera) {
    Log::Print("phone model: no camera to reflect from yet");
    return;
  }
  g_environment = texture;
  g_strength = strength;
  g_cameraFrame = ReadAddr(camera + HostOffset::RwObjectParent);
  g_reflecting = 0;
  HostCall::Cdecl<HostAddr>(HostAddress::ClumpForAllAtomics, g_model.loaded, HostMem::CodeAddress(ReflectAtomic),
                            HostAddr{0});
  Log::Print("phone model: %d materials reflect (%.2f)", g_reflecting, strength);
}

// Asking for the state already in force does nothing, so this can be called every frame. Without
// that check a second swap in would store the phone's own clump as the one before, and the game's
// would be lost.
void SwapIntoModel330(bool on) {
  if (!g_model.loaded || on == g_model.swapped) return;
  const HostAddr record = CellphoneRecord();
  if (!record) return;
  if (on) {
    g_model.before = ClumpOf(record);
    HostMem::Write32(record + HostOffset::ModelInfoClump, g_model.loaded);
  } else {
    // The game's clump goes back only if the phone's is still there; a clump put in its place
    // meanwhile is left alone.
    if (ClumpOf(record) == g_model.loaded) HostMem::Write32(record + HostOffset::ModelInfoClump, g_model.before);
    g_model.before = 0;
  }
  g_model.swapped = on;
}

void RequestDraw(bool on, const SettingsVector& turn, const SettingsVector& offset, bool flip) {
  g_model.request = {on, turn, offset, flip};
}

// Copies the hand bone's matrix into out and combines the steps onto the copy, so the ped's own
// pose is untouched. False when he has no skeleton, no such bone or no readable matrix.
bool HandMatrix(HostAddr ped, const SettingsVector& turn, const SettingsVector& offset, bool flip, int longestAxis,
                const float centre[3], HostAddr out) {
  const HostAddr clump = ReadAddr(ped + HostOffset::EntityRwObject);
  const HostAddr hierarchy = clump ? HostCall::Cdecl<HostAddr>(HostAddress::ClumpSourceHierarchy, clump) : 0;
  if (!hierarchy) return false;
  const int32_t index = HostCall::Cdecl<int32_t>(HostAddress::HierarchyIdIndex, hierarchy, HostAddress::HandBoneId);
  const HostAddr matrices = HostCall::Cdecl<HostAddr>(HostAddress::HierarchyMatrices, hierarchy);
  uint8_t bone[kMatrixBytes];
  if (index < 0 || !matrices ||
      HostMem::SafeRead(matrices + kMatrixBytes * static_cast<uint32_t>(index), bone, kMatrixBytes) != kMatrixBytes) {
    return false;
  }
  HostMem::WriteBytes(out, bone, kMatrixBytes);
  MatrixStep steps[kMaxMatrixSteps];
  const int count = HandMatrixSteps(turn, offset, flip, longestAxis, centre, steps);
  HostMem::HostBlock<12> vector;
  // Each step is combined in front of the matrix so far, so the last in the list acts on the model
  // first: the flip, then the turns about z, y and x, then the offset along the bone's axes.
  for (int i = 0; i < count; ++i) {
    HostMem::WriteBytes(vector.Addr(), steps[i].v, 12);
    if (steps[i].rotate) {
      HostCall::Cdecl<HostAddr>(HostAddress::MatrixRotate, out, vector.Addr(), steps[i].degrees,
                                HostAddress::CombinePreConcat);
    } else {
      HostCall::Cdecl<HostAddr>(HostAddress::MatrixTranslate, out, vector.Addr(), HostAddress::CombinePreConcat);
    }
  }
  return true;
}

// Draws a copy of whatever clump model 330 holds now, the game's phone or the loaded one. Posing a
// copy leaves the record's clump where it is. False means nothing was drawn.
bool DrawInHand(HostAddr ped, const SettingsVector& turn, const SettingsVector& offset, bool flip) {
  const HostAddr engine = Engine();
  const HostAddr record = CellphoneRecord();
  const HostAddr clump = ClumpOf(record);
  // RenderWare can only render while a camera is being updated, so without a current one there is
  // nothing to draw into.
  if (!engine || !ReadAddr(engine + HostOffset::EngineCurrentCamera) || !ped || !clump) return false;
  // Cloning and measuring happen only when there is no copy or a swap has changed the record's
  // clump, not every frame.
  if (!g_model.copy || g_model.copiedFrom != clump) {
    DestroyCopy();
    g_model.copy = HostCall::Cdecl<HostAddr>(HostAddress::ClumpClone, clump);
    if (!g_model.copy) return false;
    g_model.copiedFrom = clump;
    Measure(g_model.copy);
  }
  HostMem::HostBlock<kMatrixBytes> matrix;
  if (!HandMatrix(ped, turn, offset, flip, g_model.longestAxis, g_model.centre, matrix.Addr())) return false;
  const HostAddr frame = ReadAddr(g_model.copy + HostOffset::RwObjectParent);
  // The matrix replaces the frame's own; combining would add this frame's pose to the last one's.
  // The update after it has the atomics' matrices worked out anew before the render.
  HostCall::Cdecl<HostAddr>(HostAddress::FrameTransform, frame, matrix.Addr(), HostAddress::FrameCombineReplace);
  HostCall::Cdecl<HostAddr>(HostAddress::FrameUpdateObjects, frame);

  // The three states are read before any is changed, so the game's later drawing finds them as
  // they were.
  const int32_t kept[3] = {RenderState(engine, HostAddress::RenderStateZTest),
                           RenderState(engine, HostAddress::RenderStateZWrite),
                           RenderState(engine, HostAddress::RenderStateCullMode)};
  SetRenderState(engine, HostAddress::RenderStateZTest, 1);
  SetRenderState(engine, HostAddress::RenderStateZWrite, 1);
  SetRenderState(engine, HostAddress::RenderStateCullMode, HostAddress::CullNone);
  // The ped's own lighting is set up, so the phone is lit as he is. Its answer is handed to the
  // removal, which must follow the render.
  const bool lit = HostCall::Thiscall<bool>(VirtualEntry(ped, HostOffset::EntityVtableSetupLighting), ped);
  HostCall::Cdecl<HostAddr>(HostAddress::ClumpRender, g_model.copy);
  HostCall::Thiscall<void>(VirtualEntry(ped, HostOffset::EntityVtableRemoveLighting), ped, lit);
  SetRenderState(engine, HostAddress::RenderStateZTest, static_cast<uint32_t>(kept[0]));
  SetRenderState(engine, HostAddress::RenderStateZWrite, static_cast<uint32_t>(kept[1]));
  SetRenderState(engine, HostAddress::RenderStateCullMode, static_cast<uint32_t>(kept[2]));
  return true;
}

void DropCopy() { DestroyCopy(); }

// Ties go to the earlier axis: 1 x 2 x 2 gives y, and a cube gives x.
int LongestAxis(const float extents[3]) {
  if (extents[0] >= extents[1] && extents[0] >= extents[2]) return 0;
  return extents[1] >= extents[2] ? 1 : 2;
}

// Writes at most seven steps: the offset, three turns and three for the flip. A turn of (0, 90, 0)
// with the flip makes five, since turns of zero are left out.
int HandMatrixSteps(const SettingsVector& turn, const SettingsVector& offset, bool flip, int longestAxis,
                    const float centre[3], MatrixStep out[kMaxMatrixSteps]) {
  int count = 0;
  out[count++] = {false, {offset[0], offset[1], offset[2]}, 0.0f};
  for (int axis = 0; axis < 3; ++axis) {
    if (turn[axis] == 0.0f) continue;
    MatrixStep step{true, {0, 0, 0}, turn[axis]};
    step.v[axis] = 1.0f;
    out[count++] = step;
  }
  if (flip) {
    // Applied from last to first, these move the centre to the origin, turn by half and move back,
    // so the phone flips in place. About y with a centre of x = 0.03, a vertex at 0.05 goes to
    // 0.02, -0.02 and then 0.01.
    out[count++] = {false, {centre[0], centre[1], centre[2]}, 0.0f};
    MatrixStep half{true, {0, 0, 0}, 180.0f};
    half.v[std::clamp(longestAxis, 0, 2)] = 1.0f;
    out[count++] = half;
    out[count++] = {false, {-centre[0], -centre[1], -centre[2]}, 0.0f};
  }
  return count;
}

// With the hook in place this returns true without drawing, so the phone is not drawn twice in a
// frame.
bool DrawOverFrame(HostAddr ped, const SettingsVector& turn, const SettingsVector& offset, bool flip) {
  // The hooked weapon pass draws it inside the game's own rendering.
  if (g_model.weaponPassHooked > 0) return true;
  return DrawInHand(ped, turn, offset, flip);
}

// [SECTION] The weapon pass

int PatchWeaponPassCalls(HostAddr begin, HostAddr end, HostAddr routine, HostAddr hook) {
  int patched = 0;
  // Instructions have no alignment, so every byte is tried. A stray byte equal to the opcode is
  // ruled out by also requiring the exact target.
  for (HostAddr at = begin; at < end; ++at) {
    uint8_t call[HostAddress::CallInstructionSize];
    if (HostMem::SafeRead(at, call, sizeof call) != sizeof call || call[0] != HostAddress::OpcodeCallRel32) continue;
    int32_t displacement = 0;
    std::copy_n(call + 1, 4, reinterpret_cast<uint8_t*>(&displacement));
    // The displacement counts from the end of the instruction: a call at 0x1000, 5 bytes long,
    // with displacement 0x20 goes to 0x1025.
    if (at + HostAddress::CallInstructionSize + static_cast<uint32_t>(displacement) != routine) continue;
    uint32_t kept = 0;
    if (!HostMem::Protect(at + 1, 4, HostMem::PageExecuteReadWrite, kept)) continue;
    // The subtraction wraps in 32 bits, so a hook below the call works too: from 0x1000 to 0x0F00
    // the displacement is 0xFFFFFEFB.
    HostMem::Write32(at + 1, hook - (at + HostAddress::CallInstructionSize));
    HostMem::Protect(at + 1, 4, kept, kept);
    HostMem::FlushCode(at, HostAddress::CallInstructionSize);
    ++patched;
    at += HostAddress::CallInstructionSize - 1;
  }
  return patched;
}

// The scan runs once, whatever it finds; later calls only report its result.
bool PatchWeaponPass() {
  if (g_model.weaponPassHooked < 0) {
    const int patched = PatchWeaponPassCalls(HostAddress::WeaponPassCallsBegin, HostAddress::WeaponPassCallsEnd,
                                             HostAddress::WeaponPassRoutine, HostMem::CodeAddress(WeaponPassHook));
    g_model.weaponPassHooked = patched > 0 ? 1 : 0;
    Log::Print("phone model: %s", patched > 0 ? "drawn in the game's weapon pass"
                                              : "the weapon pass was not found - drawn over the frame instead");
  }
  return g_model.weaponPassHooked > 0;
}

void OSTRELLE_CDECL WeaponPassHook() {
  // The game's pass runs first, whether or not a phone follows. Only the call sites were changed,
  // not the routine, so this does not come back to the hook.
  HostCall::Cdecl<void>(HostAddress::WeaponPassRoutine);
  const DrawRequest& request = g_model.request;
  // The mirror's view of the world has no phone in it.
  if (!request.requested || HostMem::Read8(HostAddress::MirrorViewRendering)) return;
  DrawInHand(Host::PlayerPed(), request.turn, request.offset, request.flip);
}

// [SECTION] The weapon icon

IconSquare IconBox(float screenWidth, float screenHeight, int32_t x, int32_t y) {
  // The icon's box is 47 x 58 on a 640 x 448 layout. At 1280 x 896 it is 94 x 116, so the square
  // is 94 wide and sits 11 lower.
  const float width = screenWidth * 47.0f / 640.0f;
  const float height = screenHeight * 58.0f / 448.0f;
  const float size = std::min(width, height);
  return {static_cast<float>(x) + (width - size) / 2.0f, static_cast<float>(y) + (height - size) / 2.0f, size};
}

}  // namespace PhoneModel

// The phone's icon while CJ holds the phone himself; otherwise the call goes on to whatever
// the site reached before.
template <int Site>
uint32_t OSTRELLE_CDECL WeaponIconDetour(HostAddr ped, int32_t x, int32_t y, float alpha) {
  const PhoneState& p = g_phone;
  // Only the player's own icon is replaced, and only when no phone weapon exists. If neither
  // sprite can be had, the call goes on as usual.
  if (p.heldAsWeapon && !p.atEar && p.phoneSlot >= 0 && ped && ped == Host::PlayerPed() &&
      PhonePose::FindPhoneWeaponType() <= 0) {
    const std::string& name = PhoneSettings::Get().weaponIcon;
    HostAddr icon = name.empty() ? 0 : SpriteCache::Get(name);
    if (!icon) icon = SpriteCache::Get("app_phone");
    if (icon) {
      const Host::ScreenDims screen = Host::ScreenSize();
      const PhoneModel::IconSquare box = PhoneModel::IconBox(screen.width, screen.height, x, y);
      // Clamped before the conversion, so the alpha fits its byte: 128 gives 0x80FFFFFF, white at
      // half strength.
      const auto a = static_cast<uint32_t>(std::clamp(alpha, 0.0f, 255.0f));
      PhoneDraw::TexturedRect(icon, box.left, box.top, box.left + box.size, box.top + box.size, a << 24 | 0xFFFFFFu);
      return 0;
    }
  }
  const HostAddr previous = Shell().weaponIconSites[Site].previous.load(std::memory_order_acquire);
  return previous ? HostCall::Cdecl<uint32_t>(previous, ped, x, y, alpha) : 0;
}

// The template's body is in this source file alone, so other files can link only to the sites
// instantiated here; another site needs its own line.
template uint32_t OSTRELLE_CDECL WeaponIconDetour<0>(HostAddr, int32_t, int32_t, float);
template uint32_t OSTRELLE_CDECL WeaponIconDetour<1>(HostAddr, int32_t, int32_t, float);
