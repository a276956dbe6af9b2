// The recording device: render/Render.h natively. It draws nothing; it keeps what a test
// asserts on - every call in order, the render, sampler and stage states, the scissor, the
// bound render target, the shader constants, each draw with its vertices and the states in
// force, and textures and surfaces with real pixels that can be locked, written and read
// back (a copy or a read-back moves real pixels; a clear or a draw does not). It keeps
// Direct3D's rules that bite in the game: a Reset fails while a default-pool object or a
// state block lives, a lock of a locked level fails, an object released more often than it
// was referenced is a fault, and the game's device is used from one thread only.
// A test can make it fail a creation, a lock or a reset, answer a lock with a pitch too
// narrow or a description of another format, and be lost. What the machine offers (caps,
// multisampling) is the simulated adapter's, which a test sets; devices of our own are
// counted while they live, and one destroyed with objects still referenced is a fault.
//
// Index
//   [SECTION] The records behind the interface's objects
//   [SECTION] The recording device
//   [SECTION] What was asked of it
//   [SECTION] Making it fail
//   [SECTION] The adapter and devices of our own
//   [SECTION] The shader compiler
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "render/Render.h"
#include "render/ShaderCompiler.h"

namespace sim {

class SimRender;

// [SECTION] The records behind the interface's objects

// A surface's bytes, zeros until written. Every simulated game makes a device with a back
// buffer of the screen's size (8 MB) that most tests never lock; zeros asked of the system
// arrive as pages it fills on first touch, where a vector would write all of them at once.
class ZeroedBytes {
 public:
  ZeroedBytes() = default;
  ZeroedBytes(const ZeroedBytes&) = delete;
  ZeroedBytes& operator=(const ZeroedBytes&) = delete;
  ~ZeroedBytes() { Drop(); }

  // Makes it size zeros, whatever it held.
  void Zero(size_t size);
  uint8_t* data() { return bytes_; }
  const uint8_t* data() const { return bytes_; }
  size_t size() const { return size_; }
  uint8_t& operator[](size_t at) { return bytes_[at]; }
  const uint8_t& operator[](size_t at) const { return bytes_[at]; }

 private:
  void Drop();
  uint8_t* bytes_ = nullptr;
  size_t size_ = 0;
  bool mapped_ = false;
};

enum class RenderKind { Texture, Surface, VertexBuffer, IndexBuffer, VertexDecl, PixelShader, VertexShader, StateBlock };

struct RenderObject {
  RenderObject(RenderKind k, SimRender& d) : kind(k), device(&d) {}
  virtual ~RenderObject() = default;
  RenderKind kind;
  SimRender* device;
  int references = 1;
  bool defaultPool = false;  // counts against a Reset while it lives
};

// Everything a state block captures (targets excluded, as in Direct3D).
struct RenderStateRecord {
  std::map<uint32_t, uint32_t> renderStates;
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> samplerStates;  // (sampler, state)
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> stageStates;    // (stage, state)
  std::array<render::Texture*, 16> textures{};
  uint32_t fvf = 0;
  render::VertexDecl* declaration = nullptr;
  render::VertexBuffer* stream = nullptr;
  uint32_t streamStride = 0;
  render::IndexBuffer* indices = nullptr;
  render::PixelShader* pixelShader = nullptr;
  render::VertexShader* vertexShader = nullptr;
  std::vector<float> pixelConstants = std::vector<float>(4 * 256, 0.0f);
  std::vector<float> vertexConstants = std::vector<float>(4 * 256, 0.0f);
  render::Rect scissor{0, 0, 0, 0};
  render::Viewport viewport{0, 0, 0, 0, 0.0f, 1.0f};
  std::map<uint32_t, render::Matrix> transforms;
  std::map<uint32_t, render::Light> lights;
  std::map<uint32_t, bool> lightsOn;
  render::Material material{};
};

}  // namespace sim

namespace render {

struct Surface : sim::RenderObject {
  Surface(sim::SimRender& d, const SurfaceDesc& description);
  SurfaceDesc desc;
  uint32_t pitch = 0;  // wider than a row, as drivers make them
  sim::ZeroedBytes pixels;
  Texture* container = nullptr;  // a texture's level: references are the texture's
  bool locked = false;
  bool lockable = true;  // depth surfaces and render targets made not lockable: false
};

struct Texture : sim::RenderObject {
  explicit Texture(sim::SimRender& d) : RenderObject(sim::RenderKind::Texture, d) {}
  std::vector<std::unique_ptr<Surface>> levels;
};

struct VertexBuffer : sim::RenderObject {
  explicit VertexBuffer(sim::SimRender& d) : RenderObject(sim::RenderKind::VertexBuffer, d) {}
  std::vector<uint8_t> bytes;
  uint32_t fvf = 0;
  bool locked = false;
};

struct IndexBuffer : sim::RenderObject {
  explicit IndexBuffer(sim::SimRender& d) : RenderObject(sim::RenderKind::IndexBuffer, d) {}
  std::vector<uint8_t> bytes;
  Format format = Format::Index16;
  bool locked = false;
};

struct VertexDecl : sim::RenderObject {
  explicit VertexDecl(sim::SimRender& d) : RenderObject(sim::RenderKind::VertexDecl, d) {}
  std::vector<VertexElement> elements;
};

struct PixelShader : sim::RenderObject {
  explicit PixelShader(sim::SimRender& d) : RenderObject(sim::RenderKind::PixelShader, d) {}
  std::vector<uint32_t> code;
};

struct VertexShader : sim::RenderObject {
  explicit VertexShader(sim::SimRender& d) : RenderObject(sim::RenderKind::VertexShader, d) {}
  std::vector<uint32_t> code;
};

struct StateBlock : sim::RenderObject {
  explicit StateBlock(sim::SimRender& d) : RenderObject(sim::RenderKind::StateBlock, d) {}
  std::optional<sim::RenderStateRecord> captured;
};

// A device of ours natively: its recording device.
struct OwnDeviceParts {
  uint32_t width = 0, height = 0;
  std::string windowClass;  // the hidden window's class it was asked for
};

}  // namespace render

namespace sim {

// One draw as the device saw it.
struct RecordedDraw {
  bool indexed = false;
  render::Primitive primitive{};
  uint32_t count = 0;  // primitives
  uint32_t stride = 0;
  std::vector<uint8_t> vertices;  // DrawUp: the vertices handed over, every byte
  int32_t baseVertex = 0;
  uint32_t minIndex = 0, vertexCount = 0, startIndex = 0;
  render::Surface* target = nullptr;  // render target 0 at the draw
  RenderStateRecord state;            // everything in force at the draw
};

// [SECTION] The recording device
class SimRender {
 public:
  // A device with a back buffer of width x height as render target 0. Its thread is the
  // one that makes it; calls from any other thread are faults.
  SimRender(uint32_t width, uint32_t height, bool gameDevice);
  ~SimRender();
  SimRender(const SimRender&) = delete;
  SimRender& operator=(const SimRender&) = delete;

  static SimRender& Of(render::Device& device) { return *reinterpret_cast<SimRender*>(device.native); }
  render::NativeDevice* Native() { return reinterpret_cast<render::NativeDevice*>(this); }
  bool IsGameDevice() const { return gameDevice_; }
  render::Surface* BackBuffer() { return backBuffer_.get(); }

  // [SECTION] What was asked of it
  // Every call, in order, as "Name(arguments)" with numbers in decimal ("SetRenderState(174, 1)").
  const std::vector<std::string>& Calls() const { return calls_; }
  // The names alone ("SetRenderState"), in order.
  std::vector<std::string> CallNames() const;
  void ClearCalls();
  // Calls and draws are kept (the default) or let go at once, for a device that draws
  // frame after frame (a benchmark's, the runner's) and must not grow with every frame.
  void KeepRecords(bool keep) { keepRecords_ = keep; }
  bool KeepsRecords() const { return keepRecords_; }
  // Whether Record has anything to do with a call's text: keep it, or fault its thread.
  bool Recording() const { return keepRecords_ || std::this_thread::get_id() != thread_; }
  const std::vector<RecordedDraw>& Draws() const { return draws_; }
  const RenderStateRecord& State() const { return state_; }
  uint32_t RenderStateValue(render::RenderState state) const;
  render::Surface* Target(uint32_t index) const { return targets_[index]; }
  render::Surface* DepthStencil() const { return depth_; }
  int Resets() const { return resets_; }
  // Objects made on this device that are still referenced; those in the default pool.
  int LiveObjects() const;
  int LiveObjects(RenderKind kind) const;
  int LiveDefaultPool() const;
  // The texture at that address when it is one made on this device and still referenced.
  const render::Texture* LiveTexture(const void* texture) const;
  // Objects released once more than they were referenced, and other broken rules.
  const std::vector<std::string>& Faults() const { return faults_; }
  // Texture level 0 of a texture or a surface's own pixels, 32-bit words row by row
  // without the padding (only for 4-byte formats).
  static std::vector<uint32_t> Pixels(render::Surface* surface);
  static void SetPixels(render::Surface* surface, const std::vector<uint32_t>& words);

  // A texture the game made (a raster's Direct3D texture, named by the word the raster
  // keeps): managed, A8R8G8B8, one level, its one reference the game's. AdoptGameTexture
  // hands it out by that word.
  render::Texture* MakeGameTexture(HostWord word, uint32_t width, uint32_t height);
  render::Texture* GameTexture(HostWord word) const;

  // [SECTION] Making it fail
  // The next count creations of any object fail.
  void FailCreations(int count = 1) { failCreations_ = count; }
  void FailLocks(int count = 1) { failLocks_ = count; }
  // After this many more creations (locks) succeed, the next one fails; -1: none.
  void FailCreationAfter(int successes) { creationFailsAfter_ = successes; }
  void FailLockAfter(int successes) { lockFailsAfter_ = successes; }
  // The next lock answers a pitch four bytes narrower than a row.
  void NarrowNextLock() { narrowLock_ = true; }
  // The next description (of a level or a surface) reports this format.
  void MisreportNextFormat(render::Format format) { misreport_ = format; }
  void FailNextReset() { failReset_ = true; }
  // The next call of that name fails once: "BeginScene", "EndScene", "StretchRect",
  // "GetRenderTargetData", "GetDeviceCaps", "SetRenderTarget", "SetDepthStencilSurface" or
  // "DrawPrimitiveUP".
  void FailNextCall(const std::string& name) { failCalls_.push_back(name); }
  // What TestCooperativeLevel answers from now on.
  void SetCooperativeLevel(render::DeviceState state) { cooperative_ = state; }
  render::DeviceState CooperativeLevel() const { return cooperative_; }

  // The device's Reset as the game's own device plays it (render::ResetOwnDevice for ours):
  // refused while default-pool objects or state blocks live, as Direct3D refuses it.
  bool Reset(uint32_t width, uint32_t height);

  // [SECTION] The shader compiler (one per process, as the library would be)
  static void SetCompiler(render::CompilerFound found);
  static int CompilerLoads();
  // Compiles fail from now on with this message (empty: they succeed again).
  static void FailCompiles(const std::string& message);
  // Compiles for this profile fail from now on with this message (empty: they succeed again),
  // as a compiler does for a shader too long for the profile.
  static void FailCompilesFor(const std::string& profile, const std::string& message);
  // Compiles for this profile report success with this message (empty: without one), as
  // Wine's compiler does when it gave up part way.
  static void AbortCompilesFor(const std::string& profile, const std::string& message);
  // Whether the library has D3DAssemble (it has unless told otherwise), and assembles failing
  // from now on with this message (empty: they succeed again).
  static void SetAssembler(bool present);
  static void FailAssembles(const std::string& message);
  // "name profile" per compile, "name profile assembly" per assembly, in order.
  static const std::vector<std::string>& CompiledSources();

  // [SECTION] The adapter and devices of our own
  // What GetDeviceCaps and CheckDeviceMultiSampleType answer on every device, as the
  // machine's adapter would. A test changes it and puts it back with ResetAdapter (an
  // AdapterScope does both).
  struct Adapter {
    render::DeviceCaps caps = DefaultCaps();
    // Formats that cannot be multisampled windowed at any type; the others offer
    // qualityLevels levels at every type but those of refusedSampleCounts.
    std::vector<render::Format> refusesMultiSample;
    std::vector<uint32_t> refusedSampleCounts;
    uint32_t qualityLevels = 1;
    // The next own device made: after this many creations (locks) succeed on it, the next
    // one fails; -1: none.
    int ownCreationFailsAfter = -1;
    int ownLockFailsAfter = -1;
    // Pictures the next read-backs (GetRenderTargetData) hand back, oldest first, in place
    // of the target's pixels: the recording device draws nothing, so a test says what a
    // render would have made. Each is the system surface's width x height, row by row.
    std::vector<std::vector<uint32_t>> readBacks;
    // Whether the own devices made from now keep records of their calls and draws (tests
    // read them); a program that draws frame after frame (the benchmarks) says no.
    bool ownKeepRecords = true;
    // Whether copies between surfaces (StretchRect, GetRenderTargetData) move the pixels on
    // every device. Without, each is checked and answered as before and the target keeps the
    // pixels it had: for a world whose pictures nobody reads and whose measure is the
    // caller's side of the call (a real device copies on the graphics card), the benchmarks'.
    bool copyPixels = true;
  };
  static render::DeviceCaps DefaultCaps();
  static Adapter& TheAdapter();
  static void ResetAdapter();
  // Recording devices of our own (not the game's) made and not yet destroyed.
  static int LiveOwnDevices();
  // The device of our own made last, while it lives; null otherwise.
  static SimRender* NewestOwnDevice();
  // Broken rules of own devices already destroyed (one destroyed with live objects).
  static std::vector<std::string> DestroyedDeviceFaults();

  // The backend's hands: used by sim/SimRender.cpp only.
  void Record(std::string_view call);
  bool Usable(const char* call);
  bool TakeCreationFailure();
  bool TakeLockFailure();
  bool TakeCallFailure(const char* name);
  // A device keeping no records hands a released state block out again rather than making
  // one more each frame; null when it keeps records or has none to spare.
  render::StateBlock* SpareStateBlock();
  bool TakeNarrowLock() { return std::exchange(narrowLock_, false); }
  std::optional<render::Format> TakeMisreport() { return std::exchange(misreport_, std::nullopt); }
  template <class T>
  T* Adopt(std::unique_ptr<T> object) {
    T* raw = object.get();
    objects_.push_back(std::move(object));
    return raw;
  }
  void Fault(const std::string& what) { faults_.push_back(what); }
  RenderStateRecord& MutableState() { return state_; }
  std::array<render::Surface*, 4>& MutableTargets() { return targets_; }
  render::Surface*& MutableDepth() { return depth_; }
  std::vector<RecordedDraw>& MutableDraws() { return draws_; }
  bool inScene = false;

 private:
  bool gameDevice_;
  std::thread::id thread_;
  std::unique_ptr<render::Surface> backBuffer_;
  std::vector<std::unique_ptr<RenderObject>> objects_;  // kept until the device goes
  std::vector<std::string> calls_;
  std::vector<RecordedDraw> draws_;
  std::vector<std::string> faults_;
  RenderStateRecord state_;
  std::array<render::Surface*, 4> targets_{};
  render::Surface* depth_ = nullptr;
  int resets_ = 0;
  int failCreations_ = 0;
  int failLocks_ = 0;
  int creationFailsAfter_ = -1;
  int lockFailsAfter_ = -1;
  bool narrowLock_ = false;
  std::optional<render::Format> misreport_;
  bool failReset_ = false;
  std::vector<std::string> failCalls_;
  bool keepRecords_ = true;
  std::map<HostWord, render::Texture*> gameTextures_;
  render::DeviceState cooperative_ = render::DeviceState::Usable;
};

// Devices of our own made natively (render::CreateOwnDevice) are recording devices too; the
// next creation can be refused.
void FailNextOwnDevice();

// Changes the simulated adapter for one scope and puts it back as it was by default.
struct AdapterScope {
  AdapterScope() { SimRender::ResetAdapter(); }
  ~AdapterScope() { SimRender::ResetAdapter(); }
  SimRender::Adapter* operator->() { return &SimRender::TheAdapter(); }
};

}  // namespace sim
