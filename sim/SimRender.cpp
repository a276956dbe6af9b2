// render/Render.h natively: every call lands on the recording device (sim/SimRender.h).
//
// Index
//   [SECTION] The recording device
//   [SECTION] Objects
//   [SECTION] Devices
//   [SECTION] Resources
//   [SECTION] Locking
//   [SECTION] Device state
//   [SECTION] Drawing and copying
//   [SECTION] The shader compiler
#include "sim/SimRender.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <type_traits>

#include "render/RenderDevice.h"
#include "sim/LeakCheck.h"
#include "sim/SimGame.h"

// A call's text is made only when it is kept, or when it names a fault (a call from another
// thread than the device's): a device keeping no records makes no strings.
#define RECORD(recorder, ...)                                 \
  do {                                                        \
    sim::SimRender* recording_ = (recorder);                  \
    if (recording_->Recording()) recording_->Record(__VA_ARGS__); \
  } while (0)

namespace sim {
namespace {

using render::Device;
using render::DeviceState;
using render::Format;
using render::SurfaceDesc;
using render::Texture;
namespace Blend = render::Blend;
namespace Fvf = render::Fvf;
namespace Usage = render::Usage;

constexpr uint32_t kPitchAlign = 64;  // rows padded as drivers pad them, so pitches matter

// Joins the numbers as they appear between a recorded call's brackets: 640 and 480 give "640,
// 480", and an empty list gives an empty text.
std::string Args(std::initializer_list<uint64_t> values) {
  std::string text;
  for (uint64_t value : values) {
    if (!text.empty()) text += ", ";
    text += std::to_string(value);
  }
  return text;
}

// Rounds a row up to the next multiple of 64 bytes. A width of 100 at 4 bytes is 400 bytes, and
// (400 + 63) / 64 * 64 gives 448; a width of 16 is 64 bytes already and stays so. A format whose
// pixel size is reported as 0 is reckoned at 4 bytes.
uint32_t PaddedPitch(uint32_t width, render::Format format) {
  const uint32_t bytes = render::BytesPerPixel(format);
  const uint32_t row = width * (bytes ? bytes : 4);
  return (row + kPitchAlign - 1) / kPitchAlign * kPitchAlign;
}

}  // namespace
}  // namespace sim

render::Surface::Surface(sim::SimRender& d, const SurfaceDesc& description)
    : RenderObject(sim::RenderKind::Surface, d), desc(description) {
  // The pitch has to be known before the pixels are allocated, since the block is pitch times
  // height and so includes the padding of the last row as well.
  pitch = sim::PaddedPitch(desc.width, desc.format);
  pixels.Zero(static_cast<size_t>(pitch) * desc.height);
}

namespace sim {

// Under the sanitizers the allocator serves a large block from fresh pages without clearing
// them and still guards its ends; glibc would clear a block it reuses, so the plain build
// asks the system for large ones itself.
void ZeroedBytes::Zero(size_t size) {
  // Dropping the old block first lets the same object be sized again, as SimRender::Reset does
  // with the back buffer. Size 0 then simply leaves it empty with a null pointer.
  Drop();
  if (size == 0) return;
#ifndef OSTRELLE_LEAK_CHECKED
  // The limit is 262144 bytes, which a surface of 256 x 256 pixels at 4 bytes just reaches: pitch
  // 1024 times 256 rows.
  constexpr size_t kMapFrom = 256 << 10;
  if (size >= kMapFrom) {
    // Anonymous pages read as zero and take up memory when first touched, so a large surface
    // nobody writes to costs little.
    void* pages = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) throw std::bad_alloc();
    bytes_ = static_cast<uint8_t*>(pages);
    size_ = size;
    mapped_ = true;
    return;
  }
#endif
  bytes_ = static_cast<uint8_t*>(std::calloc(size, 1));
  if (!bytes_) throw std::bad_alloc();
  size_ = size;
}

// The block must go back the way it came: munmap for mapped pages, which also needs their size,
// and free for the rest. Resetting the three fields makes a second Drop harmless, as free accepts
// null.
void ZeroedBytes::Drop() {
  if (mapped_) {
    munmap(bytes_, size_);
  } else {
    std::free(bytes_);
  }
  bytes_ = nullptr;
  size_ = 0;
  mapped_ = false;
}

// [SECTION] The recording device

namespace {

// These outlive the devices they tell of, so a test can still ask after a device is gone. The two
// atomics are read without a lock, while the list of faults needs its mutex.
std::atomic<int> g_liveOwnDevices{0};
std::atomic<SimRender*> g_newestOwnDevice{nullptr};
std::mutex g_destroyedMutex;
std::vector<std::string> g_destroyedFaults;

// One adapter record serves the whole process. As a local static it is built at first use, so it
// does not depend on the order in which globals are initialised.
SimRender::Adapter& AdapterRecord() {
  static SimRender::Adapter adapter;
  return adapter;
}

}  // namespace

// The thread that constructs the recorder becomes the device's thread, and Record reports a fault
// for calls from another one. Devices of our own are counted and remembered as the newest; the
// game's device is left out of both.
SimRender::SimRender(uint32_t width, uint32_t height, bool gameDevice)
    : gameDevice_(gameDevice), thread_(std::this_thread::get_id()) {
  if (!gameDevice_) {
    ++g_liveOwnDevices;
    g_newestOwnDevice = this;
  }
  SurfaceDesc desc;
  desc.width = width;
  desc.height = height;
  desc.format = Format::A8R8G8B8;
  desc.usage = Usage::RenderTarget;
  // The back buffer is held apart from objects_, so LiveObjects does not count it and a device can
  // be destroyed with no fault while it still exists.
  backBuffer_ = std::make_unique<render::Surface>(*this, desc);
  backBuffer_->references = 1 << 20;  // the device's own: never released by anyone
  targets_[0] = backBuffer_.get();
  state_.viewport = {0, 0, width, height, 0.0f, 1.0f};
  state_.scissor = {0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
}

SimRender::~SimRender() {
  if (gameDevice_) return;
  --g_liveOwnDevices;
  SimRender* self = this;
  // Clears the newest device only if it is still this one. When a newer device has taken the
  // place, the exchange fails and that pointer stays. An older device that is still alive does not
  // move up again.
  g_newestOwnDevice.compare_exchange_strong(self, nullptr);
  // Direct3D would keep such a device alive for its children: a leak for good.
  if (const int live = LiveObjects()) {
    // The fault goes to the process-wide list because the device's own record disappears with it.
    std::lock_guard<std::mutex> lock(g_destroyedMutex);
    g_destroyedFaults.push_back("a device of our own destroyed with " + std::to_string(live) + " objects alive");
  }
}

render::DeviceCaps SimRender::DefaultCaps() {
  render::DeviceCaps caps;
  caps.maxAnisotropy = 16;
  caps.anisotropicMinFilter = true;
  caps.blendFactor = true;
  caps.depthBias = true;
  caps.maxTextureBlendStages = 8;
  caps.maxPrimitiveCount = 65535;
  caps.simultaneousTargets = 4;
  caps.vertexShaderModel = 3;
  caps.pixelShaderModel = 3;
  return caps;
}

SimRender::Adapter& SimRender::TheAdapter() { return AdapterRecord(); }

// Replaces the whole record, so planned failures, queued read-back pictures and changed caps go
// together. Devices that already took their planned failures in CreateOwnDevice keep them.
void SimRender::ResetAdapter() { AdapterRecord() = Adapter{}; }

int SimRender::LiveOwnDevices() { return g_liveOwnDevices.load(); }

SimRender* SimRender::NewestOwnDevice() { return g_newestOwnDevice.load(); }

// Returns a copy made under the lock, so the caller can walk it while another device is being
// destroyed.
std::vector<std::string> SimRender::DestroyedDeviceFaults() {
  std::lock_guard<std::mutex> lock(g_destroyedMutex);
  return g_destroyedFaults;
}

std::vector<std::string> SimRender::CallNames() const {
  std::vector<std::string> names;
  // Cuts at the first bracket: "SetTexture(0, 1)" becomes "SetTexture". A text without a bracket,
  // such as "Clear while lost", is kept whole, because find gives npos and substr then takes
  // everything.
  for (const std::string& call : calls_) names.push_back(call.substr(0, call.find('(')));
  return names;
}

// Forgets the calls and draws alone. The device state, the live objects and the planned failures
// stay, so a test can clear after its set-up and look at what follows.
void SimRender::ClearCalls() {
  calls_.clear();
  draws_.clear();
}

// A state that was not set reads as 0, not as Direct3D's own default for it. RestoreKeepingPlaces
// relies on this when it writes 0 in place of removing an entry.
uint32_t SimRender::RenderStateValue(render::RenderState state) const {
  const auto found = state_.renderStates.find(static_cast<uint32_t>(state));
  return found == state_.renderStates.end() ? 0 : found->second;
}

// Releasing lowers the count and leaves the object in objects_, so being alive means having a
// count above 0, not being in the list.
int SimRender::LiveObjects() const {
  return static_cast<int>(std::count_if(objects_.begin(), objects_.end(),
                                        [](const auto& object) { return object->references > 0; }));
}

int SimRender::LiveObjects(RenderKind kind) const {
  return static_cast<int>(std::count_if(objects_.begin(), objects_.end(), [kind](const auto& object) {
    return object->kind == kind && object->references > 0;
  }));
}

// Compares addresses before it looks into an object and does not read through the given pointer,
// so a stale or foreign address simply gives null. A texture released down to 0 gives null too,
// although it is still in the list.
const render::Texture* SimRender::LiveTexture(const void* texture) const {
  for (const auto& object : objects_) {
    if (object.get() == texture && object->kind == RenderKind::Texture && object->references > 0) {
      return static_cast<const render::Texture*>(object.get());
    }
  }
  return nullptr;
}

// State blocks count whatever their pool, because Direct3D refuses a reset while one exists, just
// as it does for default-pool resources.
int SimRender::LiveDefaultPool() const {
  return static_cast<int>(std::count_if(objects_.begin(), objects_.end(), [](const auto& object) {
    return object->references > 0 && (object->defaultPool || object->kind == RenderKind::StateBlock);
  }));
}

// A call from another thread is reported as a fault and, if records are kept, still listed, so the
// order of calls stays complete.
void SimRender::Record(std::string_view call) {
  if (std::this_thread::get_id() != thread_) {
    Fault("\"" + std::string(call) + "\" came from another thread than the device's");
  }
  if (keepRecords_) calls_.emplace_back(call);
}

// Hands a released block out again with a count of 1. Without this, code that creates and releases
// a state block each frame would make objects_ grow for as long as it runs. While records are kept
// it gives null, and CreateStateBlock makes a new block.
render::StateBlock* SimRender::SpareStateBlock() {
  if (keepRecords_) return nullptr;
  for (const std::unique_ptr<RenderObject>& object : objects_) {
    if (object->kind == RenderKind::StateBlock && object->references == 0) {
      object->references = 1;
      return static_cast<render::StateBlock*>(object.get());
    }
  }
  return nullptr;
}

// A refused call leaves the text "... while lost" in the record, so a test can find code that went
// on using a lost device.
bool SimRender::Usable(const char* call) {
  if (cooperative_ == DeviceState::Usable) return true;
  RECORD(this, std::string(call) + " while lost");
  return false;
}

namespace {

// Counts down the successes before a failure that was asked for; true at the failure.
bool CountDown(int& successes) {
  // A negative count means that no failure is planned. Starting from 2, the first call leaves 1
  // and the second leaves 0, both succeeding; the third leaves -1 and fails, and later calls
  // succeed again.
  if (successes < 0) return false;
  if (successes-- > 0) return false;
  return true;  // now -1: fails once
}

}  // namespace

// Two plans are looked at in turn: one failure after a number of successes, then a run of failures
// at once. When the first one strikes, the second is not used up by that call.
bool SimRender::TakeCreationFailure() {
  if (CountDown(creationFailsAfter_)) return true;
  if (failCreations_ <= 0) return false;
  --failCreations_;
  return true;
}

// Works as TakeCreationFailure does: the counted failure goes first, then failLocks_ makes that
// many locks in a row fail. It stops at 0, so it cannot run below.
bool SimRender::TakeLockFailure() {
  if (CountDown(lockFailsAfter_)) return true;
  return failLocks_ > 0 && failLocks_-- > 0;
}

// Goes through the ordinary CreateTexture, so it is recorded and can meet a planned creation
// failure; nothing is then entered under the word. Using a word again replaces its entry without
// releasing the former texture.
render::Texture* SimRender::MakeGameTexture(HostWord word, uint32_t width, uint32_t height) {
  render::Device wrapper{Native()};
  render::Texture* texture =
      render::CreateTexture(wrapper, width, height, 1, render::Usage::None, render::Format::A8R8G8B8, render::Pool::Managed);
  if (texture) gameTextures_[word] = texture;
  return texture;
}

// Adds no reference. AdoptGameTexture does that for callers who mean to keep the texture and
// release it later.
render::Texture* SimRender::GameTexture(HostWord word) const {
  const auto found = gameTextures_.find(word);
  return found == gameTextures_.end() ? nullptr : found->second;
}

// Takes one entry away for each failure, so a name listed twice fails the next two calls of that
// name. The name must match exactly the one the caller passes, for example "StretchRect".
bool SimRender::TakeCallFailure(const char* name) {
  const auto found = std::find(failCalls_.begin(), failCalls_.end(), name);
  if (found == failCalls_.end()) return false;
  failCalls_.erase(found);
  return true;
}

bool SimRender::Reset(uint32_t width, uint32_t height) {
  RECORD(this, "Reset(" + Args({width, height}) + ")");
  // Counted before the outcome is known, so refused resets are part of the number too.
  ++resets_;
  // A planned failure works once and returns before anything is touched: the size, the states and
  // the cooperative level stay as they were.
  if (std::exchange(failReset_, false)) return false;
  if (const int live = LiveDefaultPool()) {
    // Direct3D answers D3DERR_INVALIDCALL and the device stays lost until a reset works.
    Fault("Reset with " + std::to_string(live) + " default-pool objects or state blocks alive");
    cooperative_ = DeviceState::NeedsReset;
    return false;
  }
  // The same Surface object is resized instead of replaced, so pointers to the back buffer stay
  // valid over a reset. The old pixels are gone, since Zero allocates the block anew.
  backBuffer_->desc.width = width;
  backBuffer_->desc.height = height;
  backBuffer_->pitch = PaddedPitch(width, render::Format::A8R8G8B8);
  backBuffer_->pixels.Zero(static_cast<size_t>(backBuffer_->pitch) * height);
  // A reset puts every state back to its default and render target 0 to the back buffer.
  state_ = RenderStateRecord{};
  // Must follow the fresh state record, which would otherwise wipe them: viewport and scissor
  // cover the whole of the new size.
  state_.viewport = {0, 0, width, height, 0.0f, 1.0f};
  state_.scissor = {0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
  targets_ = {};
  targets_[0] = backBuffer_.get();
  // No depth surface is bound after a reset, so the caller has to set one again before it counts
  // on one.
  depth_ = nullptr;
  cooperative_ = DeviceState::Usable;
  return true;
}

// Returns the rows packed tightly, without the padding of the pitch: a surface 100 wide gives 100
// words per row although its rows lie 448 bytes apart. A null surface or a pixel size other than 4
// bytes gives an empty list.
std::vector<uint32_t> SimRender::Pixels(render::Surface* surface) {
  std::vector<uint32_t> words;
  if (!surface || render::BytesPerPixel(surface->desc.format) != 4) return words;
  words.resize(static_cast<size_t>(surface->desc.width) * surface->desc.height);
  for (uint32_t y = 0; y < surface->desc.height; ++y) {
    std::memcpy(&words[static_cast<size_t>(y) * surface->desc.width], &surface->pixels[static_cast<size_t>(y) * surface->pitch],
                surface->desc.width * 4);
  }
  return words;
}

// The reverse of Pixels: expects packed rows and spreads them by the pitch. A list of the wrong
// length changes nothing, which keeps the copies inside the list.
void SimRender::SetPixels(render::Surface* surface, const std::vector<uint32_t>& words) {
  if (!surface || words.size() != static_cast<size_t>(surface->desc.width) * surface->desc.height) return;
  for (uint32_t y = 0; y < surface->desc.height; ++y) {
    std::memcpy(&surface->pixels[static_cast<size_t>(y) * surface->pitch], &words[static_cast<size_t>(y) * surface->desc.width],
                surface->desc.width * 4);
  }
}

namespace {

bool g_failOwnDevice = false;

// The native pointer of a device is its recorder under another type. The functions of this layer
// get their recorder here, and a null native gives a null recorder, which they test first.
SimRender* R(const Device& device) { return reinterpret_cast<SimRender*>(device.native); }

// The game's recording device, the one the simulated game's device object stands for.
SimRender* GameRender(HostWord device) {
  // Compares the address with the current game's device and does not read through it, so an
  // unknown address gives null. Without a running game, or for address 0, the answer is null as
  // well.
  SimGame* game = SimGame::Current();
  return game && device && device == game->Device().Address() ? &game->Device().Render() : nullptr;
}

void ReleaseObject(RenderObject* object, const char* what) {
  if (!object) return;
  RenderObject* owner = object;
  if (object->kind == RenderKind::Surface) {
    // The levels of a texture share its count, as in Direct3D, so releasing a surface taken with
    // SurfaceLevel lowers the texture's count. Referenced raises the same one, which keeps the two
    // in balance.
    if (Texture* container = static_cast<render::Surface*>(object)->container) owner = container;
  }
  RECORD(owner->device, std::string("Release(") + what + ")");
  // The count is tested before it is lowered, so one release too many becomes a fault and the
  // count does not fall below 0. The object still exists at that point, which is why its device
  // can be asked at all.
  if (owner->references <= 0) {
    owner->device->Fault(std::string("a ") + what + " released once more than it was referenced");
    return;
  }
  --owner->references;
}

// Whether a draw or copy may touch the device: never while RenderDevice::Judge found it
// lost, and a device that became lost since then refuses on its own, as Direct3D does.
bool Drawable(Device& device, const char* call) {
  if (!R(device)) return false;
  // The order matters: CanDraw holds back what the last judgement already ruled out, without a
  // trace in the record, while Usable notes a call that reached a device lost since then.
  if (!RenderDevice::CanDraw(device)) return false;
  return R(device)->Usable(call);
}

// Adds the reference a getter gives its caller, who must release it. For a level the count is the
// texture's, which is the one ReleaseObject lowers. Null passes through unchanged.
template <class T>
T* Referenced(T* object) {
  if (object) {
    RenderObject* owner = object;
    if constexpr (std::is_same_v<T, render::Surface>) {
      if (object->container) owner = object->container;
    }
    ++owner->references;
  }
  return object;
}

}  // namespace

// Makes the next CreateOwnDevice fail. The flag is cleared by that attempt, so the one after it
// can succeed.
void FailNextOwnDevice() { g_failOwnDevice = true; }

}  // namespace sim

using sim::R;
using sim::SimRender;

namespace render {

// [SECTION] Objects
void Release(Texture* object) { sim::ReleaseObject(object, "texture"); }
void Release(Surface* object) { sim::ReleaseObject(object, "surface"); }
void Release(VertexBuffer* object) { sim::ReleaseObject(object, "vertex buffer"); }
void Release(IndexBuffer* object) { sim::ReleaseObject(object, "index buffer"); }
void Release(VertexDecl* object) { sim::ReleaseObject(object, "vertex declaration"); }
void Release(PixelShader* object) { sim::ReleaseObject(object, "pixel shader"); }
void Release(VertexShader* object) { sim::ReleaseObject(object, "vertex shader"); }
void Release(StateBlock* object) { sim::ReleaseObject(object, "state block"); }

using sim::Args;

// [SECTION] Devices

bool CreateOwnDevice(Device& device, uint32_t width, uint32_t height, const char* windowClass) {
  // The exchange stands first, so a planned failure is used up even by a call that has no window
  // class and would have been refused in any case.
  if (std::exchange(sim::g_failOwnDevice, false) || !windowClass) return false;
  auto* recorder = new SimRender(width, height, false);
  SimRender::Adapter& adapter = SimRender::TheAdapter();
  // The plans move from the adapter to this one device. Leaving -1 behind, which CountDown reads
  // as no failure planned, keeps them from striking the next device as well.
  recorder->FailCreationAfter(std::exchange(adapter.ownCreationFailsAfter, -1));
  recorder->FailLockAfter(std::exchange(adapter.ownLockFailsAfter, -1));
  recorder->KeepRecords(adapter.ownKeepRecords);
  device.native = recorder->Native();
  device.own = new OwnDeviceParts{width, height, windowClass};
  return true;
}

void DestroyOwnDevice(Device& device) {
  // Objects have to be released before this, or the recorder's destructor notes a fault; it also
  // frees the objects it owns, so pointers to them end here. Clearing both fields makes a second
  // call do nothing.
  delete R(device);
  delete device.own;
  device.native = nullptr;
  device.own = nullptr;
}

// Turns the game's device address into the handle the other functions take. An address that is not
// the current game's device gives null, and calls on such a device are then refused.
NativeDevice* NativeFromHost(HostWord device) {
  SimRender* recorder = sim::GameRender(device);
  return recorder ? recorder->Native() : nullptr;
}

DeviceState TestCooperativeLevel(Device& device) {
  // A device without a recorder counts as lost, so the caller has one case less to handle and does
  // not draw.
  if (!R(device)) return DeviceState::Lost;
  RECORD(R(device), "TestCooperativeLevel()");
  return R(device)->CooperativeLevel();
}

bool ResetOwnDevice(Device& device, uint32_t width, uint32_t height) {
  // Only a device of our own has these parts, so the game's device cannot be reset from here.
  if (!R(device) || !device.own) return false;
  if (!R(device)->Reset(width, height)) return false;
  // The noted size changes after a successful reset alone, so it keeps matching the back buffer
  // when the reset is refused.
  device.own->width = width;
  device.own->height = height;
  return true;
}

bool GetCaps(Device& device, DeviceCaps& out) {
  if (!R(device)) return false;
  RECORD(R(device), "GetDeviceCaps()");
  // Tested before out is written, so the caller's caps keep their old values on a failure.
  if (R(device)->TakeCallFailure("GetDeviceCaps")) return false;
  out = SimRender::TheAdapter().caps;
  return true;
}

bool CheckMultiSample(Device& device, Format colour, Format depth, uint32_t type, uint32_t& qualityLevels) {
  if (!R(device)) return false;
  RECORD(R(device), "CheckDeviceMultiSampleType(" +
                    Args({static_cast<uint32_t>(colour), static_cast<uint32_t>(depth), type}) + ")");
  const SimRender::Adapter& adapter = SimRender::TheAdapter();
  const auto refuses = [&adapter](Format format) {
    return std::find(adapter.refusesMultiSample.begin(), adapter.refusesMultiSample.end(), format) !=
           adapter.refusesMultiSample.end();
  };
  // One refusal is enough: the colour format, the depth format or the sample count. The adapter
  // lists these separately, so a test can allow 4 samples but refuse 8 for the same formats.
  const bool countRefused = std::find(adapter.refusedSampleCounts.begin(), adapter.refusedSampleCounts.end(), type) !=
                            adapter.refusedSampleCounts.end();
  const bool ok = !refuses(colour) && !refuses(depth) && !countRefused;
  // Set in both outcomes, with 0 for a refusal, so the caller does not read an old value.
  qualityLevels = ok ? adapter.qualityLevels : 0;
  return ok;
}

void* FocusWindow(Device& device) {
  if (!R(device)) return nullptr;
  RECORD(R(device), "GetCreationParameters()");
  sim::SimGame* game = sim::SimGame::Current();
  // The game's device alone has a window here; a device of our own gets null.
  return game && R(device)->IsGameDevice() ? reinterpret_cast<void*>(static_cast<uintptr_t>(game->WindowHandle()))
                                           : nullptr;
}

// [SECTION] Resources

namespace {

bool IsDefaultPoolObject(Pool pool) { return pool == Pool::Default; }

// Shared path of the three surface creators. The text is recorded before the tests, so refused
// creations can be seen too. Only the successful path hands the surface to Adopt, which returns
// the pointer for the caller.
Surface* NewSurface(Device& device, const char* call, uint32_t width, uint32_t height, Format format,
                    uint32_t usage, Pool pool, uint32_t multiSample, bool lockable) {
  SimRender* recorder = R(device);
  if (!recorder) return nullptr;
  RECORD(recorder, std::string(call) + "(" +
                   Args({width, height, static_cast<uint32_t>(format), multiSample, static_cast<uint32_t>(pool)}) + ")");
  // The size is tested first, so an empty size does not use up a planned failure.
  if (width == 0 || height == 0 || recorder->TakeCreationFailure()) return nullptr;
  // Only the default pool depends on a usable device, so a system-memory surface can still be made
  // while the device is lost.
  if (pool == Pool::Default && !recorder->Usable(call)) return nullptr;
  SurfaceDesc desc;
  desc.width = width;
  desc.height = height;
  desc.format = format;
  desc.pool = pool;
  desc.usage = usage;
  desc.multiSample = multiSample;
  auto surface = std::make_unique<Surface>(*recorder, desc);
  surface->defaultPool = IsDefaultPoolObject(pool);
  surface->lockable = lockable;
  return recorder->Adopt(std::move(surface));
}

}  // namespace

Texture* CreateTexture(Device& device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                       Format format, Pool pool) {
  SimRender* recorder = R(device);
  if (!recorder) return nullptr;
  RECORD(recorder, "CreateTexture(" +
                   Args({width, height, levels, usage, static_cast<uint32_t>(format), static_cast<uint32_t>(pool)}) +
                   ")");
  if (width == 0 || height == 0 || recorder->TakeCreationFailure()) return nullptr;
  if (pool == Pool::Default && !recorder->Usable("CreateTexture")) return nullptr;
  // Levels 0: the whole chain down to 1 x 1, as Direct3D makes it.
  uint32_t chain = 1;
  // Counts the halvings until both sides are 1, with a side that got there waiting at 1. For 8 x 4
  // the levels are 8 x 4, 4 x 2, 2 x 1 and 1 x 1, which makes chain 4.
  for (uint32_t w = width, h = height; w > 1 || h > 1; w = std::max(1u, w / 2), h = std::max(1u, h / 2)) ++chain;
  // Asking for more levels than the size allows is cut down to the chain instead of refused: 10
  // levels for 8 x 4 become 4.
  const uint32_t count = levels == 0 ? chain : std::min(levels, chain);
  auto texture = std::make_unique<Texture>(*recorder);
  texture->defaultPool = IsDefaultPoolObject(pool);
  for (uint32_t level = 0, w = width, h = height; level < count; ++level) {
    SurfaceDesc desc;
    desc.width = w;
    desc.height = h;
    desc.format = format;
    desc.pool = pool;
    desc.usage = usage;
    auto surface = std::make_unique<Surface>(*recorder, desc);
    // The link back to the texture is what sends the references of a level to the texture's count,
    // in ReleaseObject and in Referenced.
    surface->container = texture.get();
    texture->levels.push_back(std::move(surface));
    w = std::max(1u, w / 2);
    h = std::max(1u, h / 2);
  }
  return recorder->Adopt(std::move(texture));
}

Surface* CreateRenderTarget(Device& device, uint32_t width, uint32_t height, Format format, uint32_t multiSample,
                            uint32_t, bool lockable) {
  return NewSurface(device, "CreateRenderTarget", width, height, format, Usage::RenderTarget, Pool::Default,
                    multiSample, lockable);
}

// Recorded under its Direct3D name. The two unnamed parameters change nothing here, and the
// surface cannot be locked: LockSurface refuses it.
Surface* CreateDepthStencil(Device& device, uint32_t width, uint32_t height, Format format, uint32_t multiSample,
                            uint32_t, bool) {
  return NewSurface(device, "CreateDepthStencilSurface", width, height, format, 0x2, Pool::Default, multiSample,
                    false);
}

// Made lockable whatever the pool, since reading pixels back goes through such a surface:
// GetRenderTargetData fills it and LockRawSurface gives access to it.
Surface* CreateOffscreenPlain(Device& device, uint32_t width, uint32_t height, Format format, Pool pool) {
  return NewSurface(device, "CreateOffscreenPlainSurface", width, height, format, 0, pool, 0, true);
}

VertexBuffer* CreateVertexBuffer(Device& device, uint32_t bytes, uint32_t usage, uint32_t fvf, Pool pool) {
  SimRender* recorder = R(device);
  if (!recorder) return nullptr;
  RECORD(recorder, "CreateVertexBuffer(" + Args({bytes, usage, fvf, static_cast<uint32_t>(pool)}) + ")");
  // As with textures, a size of 0 is refused before a planned failure is looked at, so that
  // failure stays for the next proper creation.
  if (bytes == 0 || recorder->TakeCreationFailure()) return nullptr;
  auto buffer = std::make_unique<VertexBuffer>(*recorder);
  buffer->bytes.assign(bytes, 0);
  buffer->fvf = fvf;
  buffer->defaultPool = IsDefaultPoolObject(pool);
  return recorder->Adopt(std::move(buffer));
}

IndexBuffer* CreateIndexBuffer(Device& device, uint32_t bytes, uint32_t usage, Format format, Pool pool) {
  SimRender* recorder = R(device);
  if (!recorder) return nullptr;
  RECORD(recorder, "CreateIndexBuffer(" +
                   Args({bytes, usage, static_cast<uint32_t>(format), static_cast<uint32_t>(pool)}) + ")");
  if (bytes == 0 || recorder->TakeCreationFailure()) return nullptr;
  auto buffer = std::make_unique<IndexBuffer>(*recorder);
  buffer->bytes.assign(bytes, 0);
  buffer->format = format;
  buffer->defaultPool = IsDefaultPoolObject(pool);
  return recorder->Adopt(std::move(buffer));
}

VertexDecl* CreateVertexDecl(Device& device, const VertexElement* elements, uint32_t count) {
  SimRender* recorder = R(device);
  if (!recorder) return nullptr;
  RECORD(recorder, "CreateVertexDeclaration(" + Args({count}) + ")");
  if (recorder->TakeCreationFailure()) return nullptr;
  auto declaration = std::make_unique<VertexDecl>(*recorder);
  // The elements are copied, so the caller's array need not outlive the call. It must hold at
  // least count entries.
  declaration->elements.assign(elements, elements + count);
  return recorder->Adopt(std::move(declaration));
}

namespace {

// Shader byte code ends with the end token; a scan never runs further than this.
constexpr uint32_t kEndToken = 0x0000FFFF;
constexpr size_t kMaxCodeWords = 1 << 16;

// Copies the code word by word up to and including the end token, as no length is given. Code
// without that token in the first 65536 words is a fault and gives null; the memory must be
// readable up to the token or that limit.
template <class T>
T* NewShader(Device& device, const char* call, const void* code) {
  SimRender* recorder = R(device);
  if (!recorder) return nullptr;
  RECORD(recorder, std::string(call) + "()");
  if (!code || recorder->TakeCreationFailure()) return nullptr;
  auto shader = std::make_unique<T>(*recorder);
  const auto* words = static_cast<const uint32_t*>(code);
  for (size_t i = 0; i < kMaxCodeWords; ++i) {
    shader->code.push_back(words[i]);
    if (words[i] == kEndToken) return recorder->Adopt(std::move(shader));
  }
  recorder->Fault(std::string(call) + " with code that has no end");
  return nullptr;
}

}  // namespace

PixelShader* CreatePixelShader(Device& device, const void* code) {
  return NewShader<PixelShader>(device, "CreatePixelShader", code);
}

VertexShader* CreateVertexShader(Device& device, const void* code) {
  return NewShader<VertexShader>(device, "CreateVertexShader", code);
}

StateBlock* CreateStateBlock(Device& device) {
  // Refused while the device is lost, before the creation is recorded or a planned failure is used
  // up. A block kept over a loss would also make the next Reset fail, as LiveDefaultPool counts
  // it.
  if (!sim::Drawable(device, "CreateStateBlock")) return nullptr;
  RECORD(R(device), "CreateStateBlock(1)");
  if (R(device)->TakeCreationFailure()) return nullptr;
  if (StateBlock* spare = R(device)->SpareStateBlock()) return spare;
  return R(device)->Adopt(std::make_unique<StateBlock>(*R(device)));
}

bool CaptureStateBlock(StateBlock* block) {
  if (!block) return false;
  RECORD(block->device, "StateBlock::Capture()");
  // A copy by value of the whole record. Textures, buffers and shaders are in it as bare pointers
  // without a reference, so their owners must keep them alive until the block is applied.
  block->captured = block->device->State();
  return true;
}

namespace {

// Every state the block holds comes back; a state set only after the capture goes back to
// what an unset state reads as, keeping its place in the map: a device that keeps no records
// draws frame after frame without making the places anew.
template <class Map>
void RestoreKeepingPlaces(Map& now, const Map& captured) {
  // With renderStates now {7: 1, 27: 1} and {7: 0} captured, 7 goes back to 0, and 27, which was
  // not captured, becomes 0 instead of being erased. Both entries keep their place and no memory
  // is freed.
  for (auto& [key, value] : now) {
    const auto found = captured.find(key);
    value = found == captured.end() ? 0 : found->second;
  }
  // Adds captured entries that the present map lacks; for the others it writes the same value once
  // more.
  for (const auto& [key, value] : captured) now[key] = value;
}

}  // namespace

bool ApplyStateBlock(StateBlock* block) {
  if (!block) return false;
  RECORD(block->device, "StateBlock::Apply()");
  // A block that was not captured holds nothing to restore, so the call is refused and the device
  // state stays as it is.
  if (!block->captured) return false;
  sim::RenderStateRecord& state = block->device->MutableState();
  // With records on, draws keep copies of the state, so the plain assignment is used: entries set
  // after the capture vanish instead of staying as 0.
  if (block->device->KeepsRecords()) {
    state = *block->captured;
    return true;
  }
  // Field by field: a field added to the record is added here too (the size says when).
  static_assert(sizeof(sim::RenderStateRecord) == 3 * sizeof(std::map<uint32_t, uint32_t>) +
                                                     sizeof(std::array<render::Texture*, 16>) + 7 * sizeof(void*) +
                                                     2 * sizeof(std::vector<float>) + sizeof(render::Rect) +
                                                     sizeof(render::Viewport) + 3 * sizeof(std::map<uint32_t, bool>) +
                                                     sizeof(render::Material) + 4,
                "RestoreKeepingPlaces restores every field of the record");
  const sim::RenderStateRecord& captured = *block->captured;
  // These three maps hold plain numbers for which missing and 0 read alike, so they can keep their
  // places.
  RestoreKeepingPlaces(state.renderStates, captured.renderStates);
  RestoreKeepingPlaces(state.samplerStates, captured.samplerStates);
  RestoreKeepingPlaces(state.stageStates, captured.stageStates);
  state.textures = captured.textures;
  state.fvf = captured.fvf;
  state.declaration = captured.declaration;
  state.stream = captured.stream;
  state.streamStride = captured.streamStride;
  state.indices = captured.indices;
  state.pixelShader = captured.pixelShader;
  state.vertexShader = captured.vertexShader;
  state.pixelConstants = captured.pixelConstants;
  state.vertexConstants = captured.vertexConstants;
  state.scissor = captured.scissor;
  state.viewport = captured.viewport;
  // Assigned whole, because a missing transform reads as the identity matrix in GetTransform; a
  // zero left in its place would read as something else.
  state.transforms = captured.transforms;
  state.lights = captured.lights;
  state.lightsOn = captured.lightsOn;
  state.material = captured.material;
  return true;
}

uint32_t LevelCount(Texture* texture) { return texture ? static_cast<uint32_t>(texture->levels.size()) : 0; }

namespace {

bool Describe(Surface* surface, SurfaceDesc& out) {
  if (!surface) return false;
  out = surface->desc;
  // A planned misreport changes the answer alone. The surface's own description keeps the true
  // format, which the pitch and the copies go by.
  if (std::optional<Format> lie = surface->device->TakeMisreport()) out.format = *lie;
  return true;
}

}  // namespace

bool LevelDesc(Texture* texture, uint32_t level, SurfaceDesc& out) {
  if (!texture || level >= texture->levels.size()) return false;
  return Describe(texture->levels[level].get(), out);
}

bool Desc(Surface* surface, SurfaceDesc& out) { return Describe(surface, out); }

Surface* SurfaceLevel(Texture* texture, uint32_t level) {
  // The level is checked against the number of levels, so a texture with 4 levels accepts 0 to 3.
  if (!texture || level >= texture->levels.size()) return nullptr;
  // The caller gets a reference that is counted on the texture and must be released, or the
  // texture stays alive.
  return sim::Referenced(texture->levels[level].get());
}

// [SECTION] Locking

namespace {

bool LockSurface(Surface* surface, const char* call, LockedRect& out) {
  if (!surface) return false;
  SimRender& recorder = *surface->device;
  RECORD(&recorder, std::string(call) + "()");
  // A surface cannot be locked twice without an unlock in between. The planned failure is asked
  // last, so a lock refused for another reason does not use it up.
  if (surface->locked || !surface->lockable || recorder.TakeLockFailure()) return false;
  surface->locked = true;
  // Gives the surface's own memory without a copy, so what the caller writes is there at once. The
  // pointer ends when the pixels are allocated anew, as Reset does for the back buffer.
  out.bits = surface->pixels.data();
  out.pitch = surface->pitch;
  // Answers a pitch that is 4 bytes too small for a row: 396 for 100 pixels of 4 bytes. It lets a
  // test see whether the caller checks the pitch before copying; the surface's real pitch does not
  // change.
  if (recorder.TakeNarrowLock()) out.pitch = surface->desc.width * render::BytesPerPixel(surface->desc.format) - 4;
  return true;
}

void UnlockOne(Surface* surface, const char* call) {
  if (!surface) return;
  RECORD(surface->device, std::string(call) + "()");
  // An unlock without a lock is reported as a fault but still ends in the unlocked state, so the
  // next lock works.
  if (!surface->locked) surface->device->Fault(std::string(call) + " of a surface that was not locked");
  surface->locked = false;
}

}  // namespace

// Locks one level; the others stay free to be locked at the same time, as each level is a surface
// with a flag of its own. The unnamed flags are ignored.
bool LockRawLevel(Texture* texture, uint32_t level, uint32_t, LockedRect& out) {
  if (!texture || level >= texture->levels.size()) return false;
  return LockSurface(texture->levels[level].get(), "Texture::LockRect", out);
}

void UnlockLevel(Texture* texture, uint32_t level) {
  if (texture && level < texture->levels.size()) UnlockOne(texture->levels[level].get(), "Texture::UnlockRect");
}

bool LockRawSurface(Surface* surface, uint32_t, LockedRect& out) {
  return LockSurface(surface, "Surface::LockRect", out);
}

void UnlockSurface(Surface* surface) { UnlockOne(surface, "Surface::UnlockRect"); }

namespace {

template <class Buffer>
void* LockBuffer(Buffer* buffer, const char* call, uint32_t offset, uint32_t bytes) {
  if (!buffer) return nullptr;
  RECORD(buffer->device, std::string(call) + "(" + Args({offset, bytes}) + ")");
  // 0 bytes means up to the end: offset 64 in a buffer of 256 gives 192 bytes and an end of 256.
  // The sum is made in 64 bits, so a large offset plus a large size cannot wrap round to a small
  // end. An offset beyond the buffer is refused by its own test below.
  const uint64_t end = static_cast<uint64_t>(offset) + (bytes ? bytes : buffer->bytes.size() - offset);
  if (buffer->locked || offset > buffer->bytes.size() || end > buffer->bytes.size() ||
      buffer->device->TakeLockFailure()) {
    return nullptr;
  }
  buffer->locked = true;
  // Points into the buffer's own bytes, so written data needs no copy back at the unlock.
  return buffer->bytes.data() + offset;
}

}  // namespace

void* LockVertexBuffer(VertexBuffer* buffer, uint32_t offset, uint32_t bytes) {
  return LockBuffer(buffer, "VertexBuffer::Lock", offset, bytes);
}

void UnlockVertexBuffer(VertexBuffer* buffer) {
  if (!buffer) return;
  RECORD(buffer->device, "VertexBuffer::Unlock()");
  buffer->locked = false;
}

void* LockIndexBuffer(IndexBuffer* buffer, uint32_t offset, uint32_t bytes) {
  return LockBuffer(buffer, "IndexBuffer::Lock", offset, bytes);
}

void UnlockIndexBuffer(IndexBuffer* buffer) {
  if (!buffer) return;
  RECORD(buffer->device, "IndexBuffer::Unlock()");
  buffer->locked = false;
}

// [SECTION] Device state

bool SetRenderState(Device& device, RenderState state, uint32_t value) {
  // State calls do not pass through Drawable, so they are taken and recorded even while the device
  // is lost. Only a device without a recorder refuses them.
  if (!R(device)) return false;
  RECORD(R(device), "SetRenderState(" + Args({static_cast<uint32_t>(state), value}) + ")");
  R(device)->MutableState().renderStates[static_cast<uint32_t>(state)] = value;
  return true;
}

uint32_t GetRenderState(Device& device, RenderState state) {
  if (!R(device)) return 0;
  RECORD(R(device), "GetRenderState(" + Args({static_cast<uint32_t>(state)}) + ")");
  return R(device)->RenderStateValue(state);
}

bool SetSamplerState(Device& device, uint32_t sampler, SamplerState state, uint32_t value) {
  if (!R(device)) return false;
  RECORD(R(device), "SetSamplerState(" + Args({sampler, static_cast<uint32_t>(state), value}) + ")");
  // The key is the pair of sampler and state, so the same state on two samplers has two entries.
  // Stage states are kept in the same way.
  R(device)->MutableState().samplerStates[{sampler, static_cast<uint32_t>(state)}] = value;
  return true;
}

uint32_t GetSamplerState(Device& device, uint32_t sampler, SamplerState state) {
  if (!R(device)) return 0;
  RECORD(R(device), "GetSamplerState(" + Args({sampler, static_cast<uint32_t>(state)}) + ")");
  const auto& states = R(device)->State().samplerStates;
  const auto found = states.find({sampler, static_cast<uint32_t>(state)});
  // As with render states, a value that was not set reads as 0. The lookup uses find, so asking
  // does not add an entry.
  return found == states.end() ? 0 : found->second;
}

bool SetStageState(Device& device, uint32_t stage, StageState state, uint32_t value) {
  if (!R(device)) return false;
  RECORD(R(device), "SetTextureStageState(" + Args({stage, static_cast<uint32_t>(state), value}) + ")");
  R(device)->MutableState().stageStates[{stage, static_cast<uint32_t>(state)}] = value;
  return true;
}

uint32_t GetStageState(Device& device, uint32_t stage, StageState state) {
  if (!R(device)) return 0;
  RECORD(R(device), "GetTextureStageState(" + Args({stage, static_cast<uint32_t>(state)}) + ")");
  const auto& states = R(device)->State().stageStates;
  const auto found = states.find({stage, static_cast<uint32_t>(state)});
  return found == states.end() ? 0 : found->second;
}

bool SetTexture(Device& device, uint32_t stage, Texture* texture) {
  // The array has a fixed number of places, so a stage beyond it is refused before anything is
  // recorded or written.
  if (!R(device) || stage >= R(device)->State().textures.size()) return false;
  // The text holds 1 or 0 in place of the address, so the records of two runs can be compared.
  RECORD(R(device), "SetTexture(" + Args({stage, texture ? 1u : 0u}) + ")");
  // Stored without a reference, so the caller must keep the texture alive while it is bound and
  // while a state block holds it.
  R(device)->MutableState().textures[stage] = texture;
  return true;
}

Texture* GetPlainTexture(Device& device, uint32_t stage) {
  if (!R(device) || stage >= R(device)->State().textures.size()) return nullptr;
  RECORD(R(device), "GetTexture(" + Args({stage}) + ")");
  // Adds a reference, unlike SetTexture, so the caller has to release the result. An empty stage
  // gives null and nothing to release.
  return sim::Referenced(R(device)->State().textures[stage]);
}

Texture* AdoptGameTexture(Device& device, HostWord texture) {
  if (!R(device) || !texture) return nullptr;
  RECORD(R(device), "AddRef(texture)");
  // The reference belongs to the caller and is given back with Release. A word with no texture
  // entered gives null, though the call has been recorded by then.
  return sim::Referenced(R(device)->GameTexture(texture));
}

bool SetFvf(Device& device, uint32_t fvf) {
  if (!R(device)) return false;
  RECORD(R(device), "SetFVF(" + Args({fvf}) + ")");
  R(device)->MutableState().fvf = fvf;
  // In Direct3D a vertex format and a declaration replace one another, so setting the format takes
  // a bound declaration away.
  R(device)->MutableState().declaration = nullptr;
  return true;
}

bool SetVertexDecl(Device& device, VertexDecl* declaration) {
  if (!R(device)) return false;
  RECORD(R(device), "SetVertexDeclaration(" + Args({declaration ? 1u : 0u}) + ")");
  R(device)->MutableState().declaration = declaration;
  return true;
}

bool SetStreamSource(Device& device, VertexBuffer* buffer, uint32_t stride) {
  if (!R(device)) return false;
  RECORD(R(device), "SetStreamSource(0, " + Args({buffer ? 1u : 0u, stride}) + ")");
  // Buffer and stride are kept together, because DrawIndexed takes the stride of its record from
  // here. The buffer gets no reference.
  R(device)->MutableState().stream = buffer;
  R(device)->MutableState().streamStride = stride;
  return true;
}

bool SetIndices(Device& device, IndexBuffer* buffer) {
  if (!R(device)) return false;
  RECORD(R(device), "SetIndices(" + Args({buffer ? 1u : 0u}) + ")");
  R(device)->MutableState().indices = buffer;
  return true;
}

bool SetPixelShader(Device& device, PixelShader* shader) {
  if (!R(device)) return false;
  RECORD(R(device), "SetPixelShader(" + Args({shader ? 1u : 0u}) + ")");
  R(device)->MutableState().pixelShader = shader;
  return true;
}

bool SetVertexShader(Device& device, VertexShader* shader) {
  if (!R(device)) return false;
  RECORD(R(device), "SetVertexShader(" + Args({shader ? 1u : 0u}) + ")");
  R(device)->MutableState().vertexShader = shader;
  return true;
}

namespace {

bool SetConstants(Device& device, const char* call, std::vector<float>& constants, uint32_t first,
                  const float* vectors, uint32_t count) {
  RECORD(R(device), std::string(call) + "(" + Args({first, count}) + ")");
  // A register is four floats, so a store of 896 floats has 224 registers: first 220 with count 4
  // fits exactly, count 5 is refused. The sum is made in 64 bits so that it cannot wrap. A refused
  // call leaves the constants untouched.
  if (!vectors || static_cast<uint64_t>(first) + count > constants.size() / 4) return false;
  std::copy(vectors, vectors + 4 * count, constants.begin() + 4 * first);
  return true;
}

}  // namespace

bool SetPixelConstants(Device& device, uint32_t first, const float* vectors, uint32_t count) {
  // The test for a recorder must come first, because the next argument reaches into its state.
  return R(device) &&
         SetConstants(device, "SetPixelShaderConstantF", R(device)->MutableState().pixelConstants, first, vectors, count);
}

bool SetVertexConstants(Device& device, uint32_t first, const float* vectors, uint32_t count) {
  return R(device) && SetConstants(device, "SetVertexShaderConstantF", R(device)->MutableState().vertexConstants,
                                   first, vectors, count);
}

bool SetScissor(Device& device, const Rect& rect) {
  if (!R(device)) return false;
  RECORD(R(device), "SetScissorRect(" + std::to_string(rect.left) + ", " + std::to_string(rect.top) + ", " +
                    std::to_string(rect.right) + ", " + std::to_string(rect.bottom) + ")");
  R(device)->MutableState().scissor = rect;
  return true;
}

bool GetScissor(Device& device, Rect& out) {
  if (!R(device)) return false;
  RECORD(R(device), "GetScissorRect()");
  out = R(device)->State().scissor;
  return true;
}

bool SetViewport(Device& device, const Viewport& viewport) {
  if (!R(device)) return false;
  RECORD(R(device), "SetViewport(" + Args({viewport.x, viewport.y, viewport.width, viewport.height}) + ")");
  R(device)->MutableState().viewport = viewport;
  return true;
}

bool GetViewport(Device& device, Viewport& out) {
  if (!R(device)) return false;
  RECORD(R(device), "GetViewport()");
  out = R(device)->State().viewport;
  return true;
}

bool SetRenderTarget(Device& device, uint32_t index, Surface* surface) {
  if (!R(device) || index >= R(device)->MutableTargets().size()) return false;
  RECORD(R(device), "SetRenderTarget(" + Args({index, surface ? 1u : 0u}) + ")");
  // Refused after it was recorded, so the attempt can be seen, and before a planned failure is
  // used up.
  if (index == 0 && !surface) return false;  // Direct3D: target 0 can never be none
  if (R(device)->TakeCallFailure("SetRenderTarget")) return false;
  // No reference is taken. The surface must stay alive while bound, and drawing code usually
  // restores the target it got from GetRenderTarget before releasing it.
  R(device)->MutableTargets()[index] = surface;
  if (index == 0) {  // as in Direct3D, the viewport follows the new target
    // A caller that wants another viewport must set it after the target, or it is overwritten
    // here. A 256 x 128 target gives a viewport of 0, 0, 256, 128.
    R(device)->MutableState().viewport = {0, 0, surface->desc.width, surface->desc.height, 0.0f, 1.0f};
  }
  return true;
}

Surface* GetRenderTarget(Device& device, uint32_t index) {
  if (!R(device) || index >= R(device)->MutableTargets().size()) return nullptr;
  RECORD(R(device), "GetRenderTarget(" + Args({index}) + ")");
  // The caller owns a reference to the result. For the back buffer this raises its large starting
  // count, and the matching release brings it down again.
  return sim::Referenced(R(device)->MutableTargets()[index]);
}

bool SetDepthStencil(Device& device, Surface* surface) {
  if (!R(device)) return false;
  RECORD(R(device), "SetDepthStencilSurface(" + Args({surface ? 1u : 0u}) + ")");
  if (R(device)->TakeCallFailure("SetDepthStencilSurface")) return false;
  // Null is accepted here, unlike for render target 0, and means drawing without a depth surface.
  R(device)->MutableDepth() = surface;
  return true;
}

Surface* GetDepthStencil(Device& device) {
  if (!R(device)) return nullptr;
  RECORD(R(device), "GetDepthStencilSurface()");
  return sim::Referenced(R(device)->MutableDepth());
}

bool SetTransform(Device& device, TransformKind kind, const Matrix& matrix) {
  if (!R(device)) return false;
  RECORD(R(device), "SetTransform(" + Args({static_cast<uint32_t>(kind)}) + ")");
  R(device)->MutableState().transforms[static_cast<uint32_t>(kind)] = matrix;
  return true;
}

bool GetTransform(Device& device, TransformKind kind, Matrix& out) {
  if (!R(device)) return false;
  RECORD(R(device), "GetTransform(" + Args({static_cast<uint32_t>(kind)}) + ")");
  const auto& transforms = R(device)->State().transforms;
  const auto found = transforms.find(static_cast<uint32_t>(kind));
  // A transform that was not set reads as the identity matrix, since zeros would flatten whatever
  // is drawn with it.
  out = found == transforms.end() ? Matrix{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}} : found->second;
  return true;
}

bool SetLight(Device& device, uint32_t index, const Light& light) {
  if (!R(device)) return false;
  RECORD(R(device), "SetLight(" + Args({index}) + ")");
  R(device)->MutableState().lights[index] = light;
  return true;
}

bool EnableLight(Device& device, uint32_t index, bool on) {
  if (!R(device)) return false;
  RECORD(R(device), "LightEnable(" + Args({index, on ? 1u : 0u}) + ")");
  R(device)->MutableState().lightsOn[index] = on;
  return true;
}

bool SetMaterial(Device& device, const Material& material) {
  if (!R(device)) return false;
  RECORD(R(device), "SetMaterial()");
  R(device)->MutableState().material = material;
  return true;
}

// [SECTION] Drawing and copying

bool Clear(Device& device, uint32_t flags, uint32_t colour, float, uint32_t stencil) {
  // Notes the call and changes no pixels, so a target read afterwards still shows what it held
  // before. The depth value has no name and is left out of the text.
  if (!sim::Drawable(device, "Clear")) return false;
  RECORD(R(device), "Clear(" + Args({flags, colour, stencil}) + ")");
  return true;
}

bool BeginScene(Device& device) {
  if (!sim::Drawable(device, "BeginScene")) return false;
  RECORD(R(device), "BeginScene()");
  // Scenes cannot be nested, so a second begin is refused. As the open scene is tested first, that
  // refusal leaves a planned failure for later.
  if (R(device)->inScene || R(device)->TakeCallFailure("BeginScene")) return false;
  R(device)->inScene = true;
  return true;
}

bool EndScene(Device& device) {
  if (!R(device)) return false;
  RECORD(R(device), "EndScene()");
  // The scene is closed even when a planned failure makes the call answer false, so the next
  // BeginScene works. Without an open scene the answer is false and the plan is not touched.
  return std::exchange(R(device)->inScene, false) && !R(device)->TakeCallFailure("EndScene");
}

namespace {

// Copies the whole state into the draw, so later changes do not alter what the record says. This
// is costly, which is why both draw calls make a record only while records are kept.
sim::RecordedDraw DrawRecord(Device& device, Primitive primitive, uint32_t count) {
  sim::RecordedDraw draw;
  draw.primitive = primitive;
  draw.count = count;
  draw.target = R(device)->Target(0);
  draw.state = R(device)->State();
  return draw;
}

// Two triangles take 6 vertices as a list but 4 as a strip or fan, and a line strip of 3 lines
// takes 4. Another primitive gives 0, and DrawUp then keeps no vertex bytes for it.
uint32_t VerticesOf(Primitive primitive, uint32_t count) {
  switch (primitive) {
    case Primitive::TriangleList:
      return 3 * count;
    case Primitive::TriangleStrip:
    case Primitive::TriangleFan:
      return count + 2;
    case Primitive::LineStrip:
      return count + 1;
  }
  return 0;
}

}  // namespace

namespace {

// A textured quad into the game's back buffer goes into the game's picture too: blended
// over it as the sprites are, or copied.
void ShowInPicture(SimRender& recorder, Primitive primitive, uint32_t count, const void* vertices, uint32_t stride) {
  // The stride of 24 bytes is six floats: x, y, z and rhw, then one pair of texture coordinates.
  constexpr uint32_t kQuadFvf = Fvf::XyzRhw | Fvf::Tex1, kQuadStride = 24;
  const sim::RenderStateRecord& state = recorder.State();
  sim::SimGame* game = sim::SimGame::Current();
  // Lets through one shape of draw: a strip of two triangles with this vertex format and a texture
  // on stage 0, into the back buffer of the game's device. Other draws are left out of the picture
  // but are still recorded by DrawUp.
  if (!game || !recorder.IsGameDevice() || recorder.Target(0) != recorder.BackBuffer() ||
      primitive != Primitive::TriangleStrip || count != 2 || stride != kQuadStride || state.fvf != kQuadFvf ||
      !state.textures[0]) {
    return;
  }
  const bool blended = recorder.RenderStateValue(RenderState::AlphaBlendEnable) != 0;
  if (blended && (recorder.RenderStateValue(RenderState::SrcBlend) != Blend::SrcAlpha ||
                  recorder.RenderStateValue(RenderState::DestBlend) != Blend::InvSrcAlpha)) {
    return;  // what another blend makes of the picture below needs the shader
  }
  // The last argument says to copy: true when blending is off, false for the one blend accepted
  // above.
  game->Draw().DeviceQuad(static_cast<const float*>(vertices), state.textures[0], !blended);
}

}  // namespace

bool DrawUp(Device& device, Primitive primitive, uint32_t count, const void* vertices, uint32_t stride) {
  if (!sim::Drawable(device, "DrawPrimitiveUP")) return false;
  RECORD(R(device), "DrawPrimitiveUP(" + Args({static_cast<uint32_t>(primitive), count, stride}) + ")");
  // An empty or failing draw stops here, so it reaches neither the picture nor the list of draws,
  // though its call is already recorded.
  if (!vertices || count == 0 || R(device)->TakeCallFailure("DrawPrimitiveUP")) return false;
  // Comes before the test for records, so the game's picture is right on a device that keeps none.
  ShowInPicture(*R(device), primitive, count, vertices, stride);
  if (!R(device)->KeepsRecords()) return true;
  sim::RecordedDraw draw = DrawRecord(device, primitive, count);
  draw.stride = stride;
  const auto* bytes = static_cast<const uint8_t*>(vertices);
  // The caller's vertices need to live only as long as the call, so their bytes are copied: a
  // strip of 2 triangles at stride 24 gives 4 * 24 = 96 bytes.
  draw.vertices.assign(bytes, bytes + static_cast<size_t>(VerticesOf(primitive, count)) * stride);
  R(device)->MutableDraws().push_back(std::move(draw));
  return true;
}

bool DrawIndexed(Device& device, Primitive primitive, int32_t baseVertex, uint32_t minIndex, uint32_t vertexCount,
                 uint32_t startIndex, uint32_t count) {
  if (!sim::Drawable(device, "DrawIndexedPrimitive")) return false;
  // The base vertex is printed as an unsigned number, so -1 reads 4294967295 in the text; the
  // recorded draw below keeps the signed value.
  RECORD(R(device), "DrawIndexedPrimitive(" +
                    Args({static_cast<uint32_t>(primitive), static_cast<uint32_t>(baseVertex), minIndex, vertexCount,
                          startIndex, count}) +
                    ")");
  if (count == 0 || !R(device)->State().indices) return false;
  if (!R(device)->KeepsRecords()) return true;
  sim::RecordedDraw draw = DrawRecord(device, primitive, count);
  draw.indexed = true;
  draw.baseVertex = baseVertex;
  draw.minIndex = minIndex;
  draw.vertexCount = vertexCount;
  draw.startIndex = startIndex;
  // The vertices themselves are not copied. The record has the buffers through its copy of the
  // state, so a buffer rewritten later shows its new contents there.
  draw.stride = R(device)->State().streamStride;
  R(device)->MutableDraws().push_back(std::move(draw));
  return true;
}

namespace {

// Copies whole pixels, scaling by the nearest source pixel; rectangles must lie inside.
bool CopyPixels(Surface* source, const Rect* sourceRect, Surface* target, const Rect* targetRect) {
  const uint32_t bytes = render::BytesPerPixel(source->desc.format);
  // No format conversion takes place: differing formats or an unknown pixel size make the copy
  // fail.
  if (bytes == 0 || source->desc.format != target->desc.format) return false;
  const Rect from = sourceRect ? *sourceRect
                               : Rect{0, 0, static_cast<int32_t>(source->desc.width), static_cast<int32_t>(source->desc.height)};
  const Rect to = targetRect ? *targetRect
                             : Rect{0, 0, static_cast<int32_t>(target->desc.width), static_cast<int32_t>(target->desc.height)};
  // Right and bottom lie just outside the rectangle, so they may equal the width and height. Empty
  // and reversed rectangles are refused, which also keeps the divisions below from dividing by 0.
  const auto inside = [](const Rect& r, const Surface* s) {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
           r.right <= static_cast<int32_t>(s->desc.width) && r.bottom <= static_cast<int32_t>(s->desc.height);
  };
  if (!inside(from, source) || !inside(to, target)) return false;
  // With copying switched off, the rectangles are still checked and the call still succeeds; just
  // the pixel work is left out.
  if (!SimRender::TheAdapter().copyPixels) return true;
  const int32_t fromWidth = from.right - from.left, fromHeight = from.bottom - from.top;
  const int32_t toWidth = to.right - to.left, toHeight = to.bottom - to.top;
  if (fromWidth == toWidth && fromHeight == toHeight) {  // no scaling: whole rows at once
    for (int32_t y = 0; y < toHeight; ++y) {
      std::memcpy(&target->pixels[static_cast<size_t>(to.top + y) * target->pitch + static_cast<size_t>(to.left) * bytes],
                  &source->pixels[static_cast<size_t>(from.top + y) * source->pitch + static_cast<size_t>(from.left) * bytes],
                  static_cast<size_t>(toWidth) * bytes);
    }
    return true;
  }
  for (int32_t y = 0; y < toHeight; ++y) {
    // From 2 source rows to 4 target rows, y of 0, 1, 2 and 3 reads rows 0, 0, 1 and 1. As y stays
    // below toHeight, the result stays below fromHeight and so inside the source. The product is
    // made in 64 bits so that large sizes do not overflow.
    const int32_t sy = from.top + static_cast<int32_t>(static_cast<int64_t>(y) * fromHeight / toHeight);
    for (int32_t x = 0; x < toWidth; ++x) {
      const int32_t sx = from.left + static_cast<int32_t>(static_cast<int64_t>(x) * fromWidth / toWidth);
      std::memcpy(&target->pixels[static_cast<size_t>(to.top + y) * target->pitch + static_cast<size_t>(to.left + x) * bytes],
                  &source->pixels[static_cast<size_t>(sy) * source->pitch + static_cast<size_t>(sx) * bytes], bytes);
    }
  }
  return true;
}

}  // namespace

bool StretchRect(Device& device, Surface* source, const Rect* sourceRect, Surface* target, const Rect* targetRect,
                 bool linear) {
  if (!sim::Drawable(device, "StretchRect")) return false;
  // The filter is recorded, but CopyPixels takes the nearest pixel whichever was asked for.
  RECORD(R(device), "StretchRect(" + Args({linear ? 1u : 0u}) + ")");
  if (R(device)->TakeCallFailure("StretchRect")) return false;
  // Direct3D copies only into render targets and between surfaces of the default pool.
  if (!source || !target || target->desc.pool != Pool::Default || source->desc.pool != Pool::Default) return false;
  return CopyPixels(source, sourceRect, target, targetRect);
}

bool GetRenderTargetData(Device& device, Surface* renderTarget, Surface* systemSurface) {
  if (!sim::Drawable(device, "GetRenderTargetData")) return false;
  RECORD(R(device), "GetRenderTargetData()");
  if (R(device)->TakeCallFailure("GetRenderTargetData")) return false;
  // Follows Direct3D's conditions: a system-memory target of the same size and a source without
  // multisampling. A multisampled target has to be resolved with StretchRect first.
  if (!renderTarget || !systemSurface || systemSurface->desc.pool != Pool::SystemMem ||
      renderTarget->desc.width != systemSurface->desc.width || renderTarget->desc.height != systemSurface->desc.height ||
      renderTarget->desc.multiSample != 0) {
    return false;
  }
  std::vector<std::vector<uint32_t>>& pictures = SimRender::TheAdapter().readBacks;
  // Without a queued picture the real pixels are copied. Otherwise each read-back takes the next
  // picture from the front, so a test can decide what a series of reads will see.
  if (pictures.empty()) return CopyPixels(renderTarget, nullptr, systemSurface, nullptr);
  const std::vector<uint32_t> picture = std::move(pictures.front());
  pictures.erase(pictures.begin());
  // The picture has already left the queue, so one of the wrong size fails this read and not the
  // next one too.
  if (picture.size() != static_cast<size_t>(systemSurface->desc.width) * systemSurface->desc.height) {
    R(device)->Fault("a picture handed back for a read-back of another size");
    return false;
  }
  SimRender::SetPixels(systemSurface, picture);
  return true;
}

// [SECTION] The shader compiler

namespace {

// One compiler state for the whole process, shared by all devices. The settings last until a
// setter changes them again, so a test that plans a failure has to lift it for the next test.
struct Compiler {
  std::mutex mutex;
  CompilerFound found = CompilerFound::Ready;
  int loads = 0;
  std::string failure;
  std::map<std::string, std::string> profileFailures;
  std::map<std::string, std::string> profileAborts;
  std::vector<std::string> sources;
  bool assembler = true;
  std::string assembleFailure;
};

Compiler& TheCompiler() {
  static Compiler compiler;
  return compiler;
}

}  // namespace

CompilerFound LoadCompiler() {
  Compiler& compiler = TheCompiler();
  std::lock_guard<std::mutex> lock(compiler.mutex);
  // Counted whatever the answer, so a test can tell whether a caller that found no compiler goes
  // on asking.
  ++compiler.loads;
  return compiler.found;
}

namespace {

// The "byte code": a version token, the text packed into words (so a test can tell what
// was compiled) and the end token.
void FakeCode(const char* text, size_t length, bool pixel, std::vector<uint8_t>& code) {
  // The first word depends on the pixel flag alone, so different profiles of the same kind give
  // the same start.
  std::vector<uint32_t> words{pixel ? 0xFFFF0300u : 0xFFFE0300u};
  for (size_t i = 0; i < length; i += 4) {
    uint32_t word = 0;
    // The last word takes what is left and keeps zeros behind it. A text of 5 characters fills 2
    // words, which with the first and the end token makes 4 words, or 16 bytes.
    std::memcpy(&word, text + i, std::min<size_t>(4, length - i));
    words.push_back(word);
  }
  // NewShader reads up to this word, so code without it would be refused there.
  words.push_back(0x0000FFFF);
  code.resize(words.size() * 4);
  std::memcpy(code.data(), words.data(), code.size());
}

}  // namespace

bool RunCompiler(const char* text, size_t length, const char* sourceName, const char* profile, uint32_t,
                 std::vector<uint8_t>& code, std::string& message) {
  Compiler& compiler = TheCompiler();
  std::lock_guard<std::mutex> lock(compiler.mutex);
  // Noted before the failures are looked at, so a refused compile is listed as well, in the form
  // of source name, space, profile.
  compiler.sources.push_back(std::string(sourceName) + " " + profile);
  if (!compiler.failure.empty()) {
    message = compiler.failure;
    return false;
  }
  // Looked at after the general failure, whose message therefore wins when both are set. The code
  // is left as the caller passed it.
  if (const auto refused = compiler.profileFailures.find(profile); refused != compiler.profileFailures.end()) {
    message = refused->second;
    return false;
  }
  FakeCode(text, length, profile[0] == 'p', code);
  // An abort still makes the code and answers true, but with a message. The caller thus meets the
  // case of a result that comes together with a complaint.
  if (const auto gaveUp = compiler.profileAborts.find(profile); gaveUp != compiler.profileAborts.end()) {
    message = gaveUp->second;
  }
  return true;
}

bool HasAssembler() {
  Compiler& compiler = TheCompiler();
  std::lock_guard<std::mutex> lock(compiler.mutex);
  return compiler.assembler;
}

// The profile is the text's first word, as the assembler reads it.
bool RunAssembler(const char* text, size_t length, const char* sourceName, std::vector<uint8_t>& code,
                  std::string& message) {
  Compiler& compiler = TheCompiler();
  std::lock_guard<std::mutex> lock(compiler.mutex);
  const std::string_view whole(text, length);
  // A text of nothing but blanks gives npos and so an empty profile. If the first word runs to the
  // end of the text, the length asked for is too large and substr cuts it to what there is.
  const size_t start = whole.find_first_not_of(" \t\r\n");
  const std::string_view profile =
      start == std::string_view::npos ? std::string_view{} : whole.substr(start, whole.find_first_of(" \t\r\n", start) - start);
  // The added word tells assembled texts from compiled ones in the shared list, for example "name
  // ps_3_0 assembly".
  compiler.sources.push_back(std::string(sourceName) + " " + std::string(profile) + " assembly");
  if (!compiler.assembleFailure.empty()) {
    message = compiler.assembleFailure;
    return false;
  }
  // The length is tested first, and an empty or unknown first word gets an error in the compiler's
  // own style. Passing it also means the profile has a first letter to read below.
  if (profile.size() < 2 || (profile.substr(0, 2) != "ps" && profile.substr(0, 2) != "vs")) {
    message = std::string(sourceName) + "(1,1): error X5300: no shader version";
    return false;
  }
  FakeCode(text, length, profile[0] == 'p', code);
  return true;
}

}  // namespace render

namespace sim {

// Takes effect at the next LoadCompiler; an answer given earlier is not changed.
void SimRender::SetCompiler(render::CompilerFound found) {
  std::lock_guard<std::mutex> lock(render::TheCompiler().mutex);
  render::TheCompiler().found = found;
}

// Counts since the process began and is not set back, so a test should compare the numbers before
// and after.
int SimRender::CompilerLoads() {
  std::lock_guard<std::mutex> lock(render::TheCompiler().mutex);
  return render::TheCompiler().loads;
}

// Every compile fails with this message until an empty one lifts it. The assembler has its own
// setting in FailAssembles.
void SimRender::FailCompiles(const std::string& message) {
  std::lock_guard<std::mutex> lock(render::TheCompiler().mutex);
  render::TheCompiler().failure = message;
}

// The profile must match in full: a failure for "ps_3_0" leaves "ps_2_0" working, so a fallback to
// a lower profile can be tried. An empty message lifts it.
void SimRender::FailCompilesFor(const std::string& profile, const std::string& message) {
  std::lock_guard<std::mutex> lock(render::TheCompiler().mutex);
  if (message.empty()) render::TheCompiler().profileFailures.erase(profile);
  else render::TheCompiler().profileFailures[profile] = message;
}

// Differs from FailCompilesFor in the outcome: the compile succeeds and gives code, with this
// message beside it. If a failure is set for the same profile, the failure comes first.
void SimRender::AbortCompilesFor(const std::string& profile, const std::string& message) {
  std::lock_guard<std::mutex> lock(render::TheCompiler().mutex);
  if (message.empty()) render::TheCompiler().profileAborts.erase(profile);
  else render::TheCompiler().profileAborts[profile] = message;
}

// Changes what HasAssembler answers and nothing else: RunAssembler does not look at it, so the
// caller has to ask first.
void SimRender::SetAssembler(bool present) {
  std::lock_guard<std::mutex> lock(render::TheCompiler().mutex);
  render::TheCompiler().assembler = present;
}

// An empty message lets texts assemble again. While one is set, it also comes before the check of
// the first word.
void SimRender::FailAssembles(const std::string& message) {
  std::lock_guard<std::mutex> lock(render::TheCompiler().mutex);
  render::TheCompiler().assembleFailure = message;
}

const std::vector<std::string>& SimRender::CompiledSources() { return render::TheCompiler().sources; }

}  // namespace sim

#undef RECORD  // not into the files batched after this one
