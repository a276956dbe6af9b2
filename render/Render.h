// The one way the plug-in draws with Direct3D 9: a small vocabulary over exactly the device
// calls the phone, the radar and the trainer make, and two backends behind it. In the DLL
// (and the Windows test program) render/Render_d3d9.cpp is a thin layer over the real
// IDirect3DDevice9; natively sim/SimRender.cpp is a recording device that keeps what was
// asked of it. Drawing code takes a render::Device and plain data (vertices, colours,
// pixels), never host addresses.
//
// Index
//   [SECTION] Threads
//   [SECTION] Objects and their one owner
//   [SECTION] Values (Direct3D 9's own numbers)
//   [SECTION] Plain records
//   [SECTION] Devices: ours and the game's
//   [SECTION] Resources
//   [SECTION] Locking: trusted only after checking
//   [SECTION] Device state
//   [SECTION] Drawing and copying
//
// [SECTION] Threads
// A device is used only on the thread that renders with it. The game's device: only on the
// game's main thread, inside the frame callback, the HUD callback or the device hooks
// (present, end of scene, lost, restored) - never from the start-up, maps, route or picture
// threads. The radar's own device: the same thread, from the present step and the exports.
// Nothing here locks; the recording device faults a call of the game's device that comes
// from any other thread. ShaderCompiler (render/ShaderCompiler.h) alone may be asked from
// any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "host/HostMemory.h"

namespace render {

// [SECTION] Objects and their one owner
// Opaque: the Direct3D 9 interfaces themselves in the DLL, the recording device's records
// natively. Every pointer a creation or a Get... hands out carries one reference, which
// exactly one Com<T> owns and releases.
struct NativeDevice;
struct Texture;
struct Surface;
struct VertexBuffer;
struct IndexBuffer;
struct VertexDecl;
struct PixelShader;
struct VertexShader;
struct StateBlock;

void Release(Texture* object);
void Release(Surface* object);
void Release(VertexBuffer* object);
void Release(IndexBuffer* object);
void Release(VertexDecl* object);
void Release(PixelShader* object);
void Release(VertexShader* object);
void Release(StateBlock* object);

// The one owner of one reference: released exactly once, when reset or destroyed.
template <class T>
class Com {
 public:
  Com() = default;
  explicit Com(T* object) : object_(object) {}
  ~Com() { Reset(); }
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  Com(Com&& other) noexcept : object_(other.Detach()) {}
  Com& operator=(Com&& other) noexcept {
    if (this != &other) Reset(other.Detach());
    return *this;
  }

  T* Get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  void Reset(T* object = nullptr) {
    T* old = std::exchange(object_, object);
    if (old) render::Release(old);
  }
  T* Detach() { return std::exchange(object_, nullptr); }

 private:
  T* object_ = nullptr;
};

// [SECTION] Values (Direct3D 9's own numbers)
// Named after the Direct3D 9 constants they stand for, with the same values, so the real
// backend passes them straight through and a recorded call reads like the real one.
enum class Format : uint32_t {
  Unknown = 0,
  A8R8G8B8 = 21,
  X8R8G8B8 = 22,
  D24S8 = 75,
  D24X8 = 77,
  D16 = 80,
  Index16 = 101,
  Index32 = 102,
  A32B32G32R32F = 116,
};
// 0 for formats that are never read through a lock (depth, index).
constexpr uint32_t BytesPerPixel(Format format) {
  return format == Format::A8R8G8B8 || format == Format::X8R8G8B8 ? 4 : format == Format::A32B32G32R32F ? 16 : 0;
}

enum class Pool : uint32_t { Default = 0, Managed = 1, SystemMem = 2 };

namespace Usage {
constexpr uint32_t None = 0;
constexpr uint32_t RenderTarget = 0x1;
constexpr uint32_t WriteOnly = 0x8;
}  // namespace Usage

namespace LockFlag {
constexpr uint32_t None = 0;
constexpr uint32_t ReadOnly = 0x10;
}  // namespace LockFlag

namespace ClearFlag {
constexpr uint32_t Target = 0x1;
constexpr uint32_t ZBuffer = 0x2;
constexpr uint32_t Stencil = 0x4;
}  // namespace ClearFlag

namespace Fvf {
constexpr uint32_t Xyz = 0x002;
constexpr uint32_t XyzRhw = 0x004;
constexpr uint32_t Normal = 0x010;
constexpr uint32_t Diffuse = 0x040;
constexpr uint32_t Tex1 = 0x100;
}  // namespace Fvf

enum class Primitive : uint32_t { LineStrip = 3, TriangleList = 4, TriangleStrip = 5, TriangleFan = 6 };

// D3DRENDERSTATETYPE, the ones the plug-in sets.
enum class RenderState : uint32_t {
  ZEnable = 7,
  FillMode = 8,
  ShadeMode = 9,
  ZWriteEnable = 14,
  AlphaTestEnable = 15,
  SrcBlend = 19,
  DestBlend = 20,
  CullMode = 22,
  ZFunc = 23,
  AlphaRef = 24,
  AlphaFunc = 25,
  AlphaBlendEnable = 27,
  FogEnable = 28,
  SpecularEnable = 29,
  FogColor = 34,
  FogTableMode = 35,
  FogStart = 36,
  FogEnd = 37,
  RangeFogEnable = 48,
  StencilEnable = 52,
  TextureFactor = 60,
  Lighting = 137,
  Ambient = 139,
  FogVertexMode = 140,
  ColorVertex = 141,
  NormalizeNormals = 143,
  DiffuseMaterialSource = 145,
  SpecularMaterialSource = 146,
  AmbientMaterialSource = 147,
  EmissiveMaterialSource = 148,
  VertexBlend = 151,
  ClipPlaneEnable = 152,
  MultisampleAntialias = 161,
  IndexedVertexBlendEnable = 167,
  ColorWriteEnable = 168,
  BlendOp = 171,
  ScissorTestEnable = 174,
  SlopeScaleDepthBias = 175,
  AntialiasedLineEnable = 176,
  BlendFactor = 193,
  SrgbWriteEnable = 194,
  DepthBias = 195,
  SeparateAlphaBlendEnable = 206,
  SrcBlendAlpha = 207,
  DestBlendAlpha = 208,
  BlendOpAlpha = 209,
};

// Values of the render states above.
namespace Blend {
constexpr uint32_t Zero = 1, One = 2, SrcAlpha = 5, InvSrcAlpha = 6, BlendFactor = 14, InvBlendFactor = 15;
}
namespace Compare {
constexpr uint32_t Never = 1, Less = 2, Equal = 3, LessEqual = 4, Greater = 5, Always = 8;
}
namespace Cull {
constexpr uint32_t None = 1;
}
namespace Fill {
constexpr uint32_t Solid = 3;
}
namespace BlendOperation {
constexpr uint32_t Add = 1;
}
namespace FogMode {
constexpr uint32_t None = 0, Linear = 3;
}
namespace ColourWrite {
constexpr uint32_t None = 0, All = 0xF;  // red, green, blue and alpha
}

// D3DSAMPLERSTATETYPE and its values.
enum class SamplerState : uint32_t {
  AddressU = 1,
  AddressV = 2,
  MagFilter = 5,
  MinFilter = 6,
  MipFilter = 7,
  MipMapLodBias = 8,
  MaxMipLevel = 9,
  MaxAnisotropy = 10,
  SrgbTexture = 11,
};
namespace Filter {
constexpr uint32_t None = 0, Point = 1, Linear = 2, Anisotropic = 3;
}
namespace Address {
constexpr uint32_t Wrap = 1, Mirror = 2, Clamp = 3;
}

// D3DTEXTURESTAGESTATETYPE and its values.
enum class StageState : uint32_t {
  ColorOp = 1,
  ColorArg1 = 2,
  ColorArg2 = 3,
  AlphaOp = 4,
  AlphaArg1 = 5,
  AlphaArg2 = 6,
  TexCoordIndex = 11,
  TextureTransformFlags = 24,
  ResultArg = 28,
};
namespace StageOp {
// D3DTOP_BLENDFACTORALPHA is 14; 15 is D3DTOP_BLENDTEXTUREALPHAPM, which ignores the factor.
constexpr uint32_t Disable = 1, SelectArg1 = 2, SelectArg2 = 3, Modulate = 4, BlendFactorAlpha = 14;
}
namespace StageArg {
constexpr uint32_t Diffuse = 0, Current = 1, Texture = 2, TFactor = 3;
}

enum class TransformKind : uint32_t { View = 2, Projection = 3, World = 256 };

// [SECTION] Plain records
struct Rect {
  int32_t left, top, right, bottom;
};

struct Viewport {
  uint32_t x, y, width, height;
  float minZ, maxZ;
};

struct Matrix {
  float m[4][4];
};

struct Colour4 {
  float r, g, b, a;
};

struct Light {  // a directional light: all the plug-in uses
  Colour4 diffuse;
  float direction[3];
};

struct Material {
  Colour4 diffuse, ambient, specular, emissive;
  float power;
};

struct SurfaceDesc {
  uint32_t width = 0, height = 0;
  Format format = Format::Unknown;
  Pool pool = Pool::Default;
  uint32_t usage = 0;
  uint32_t multiSample = 0;
  uint32_t multiSampleQuality = 0;
};

// What the plug-in reads of a device's capabilities.
struct DeviceCaps {
  uint32_t maxAnisotropy = 1;         // 1 when the device cannot filter anisotropically
  bool anisotropicMinFilter = false;  // D3DPTFILTERCAPS_MINFANISOTROPIC
  bool blendFactor = false;           // both blend caps have D3DPBLENDCAPS_BLENDFACTOR
  bool depthBias = false;             // depth bias and slope-scaled depth bias
  uint32_t maxTextureBlendStages = 1;
  uint32_t maxPrimitiveCount = 0;     // 0: the caps did not say
  uint32_t simultaneousTargets = 1;
  // The shader models the device runs (D3DCAPS9's versions' major numbers): 0 for none.
  uint32_t vertexShaderModel = 0;
  uint32_t pixelShaderModel = 0;
};

// One vertex element of a declaration; the plug-in's are floats in stream 0.
struct VertexElement {
  uint16_t offset;
  uint8_t floats;  // 2 or 3
  uint8_t usage;   // D3DDECLUSAGE: 0 position, 3 normal, 5 texture coordinate
};

// [SECTION] Devices: ours and the game's
// What a device wrapper last learnt from TestCooperativeLevel.
enum class DeviceState : uint8_t {
  Usable,      // D3D_OK
  Lost,        // D3DERR_DEVICELOST: nothing can be done until it can be reset
  NeedsReset,  // D3DERR_DEVICENOTRESET: lost, and ready for Reset
};

struct PoolLink;  // render/DefaultPool.h
struct OwnDeviceParts;  // backend: what a device we created needs besides itself

// The wrapper every drawing call takes: one per device we draw on. Plain data, owned by
// whoever draws on that device (render/GameDevice.h holds the game's).
struct Device {
  NativeDevice* native = nullptr;  // no reference of ours on the game's device
  OwnDeviceParts* own = nullptr;   // set only for devices we created
  DeviceState state = DeviceState::Usable;  // RenderDevice::Judge's last answer
  PoolLink* defaultPool = nullptr;          // default-pool objects to drop before a reset
};

// The backend's calls. Every call on a null device or object does nothing and answers
// false, null or zero; nothing here logs except where said.

// A device of our own on a hidden 1 x 1 window of windowClass (registered once per process
// and name, never unregistered), made by Direct3DCreate9 and CreateDevice on the HAL
// adapter, windowed, back buffer width x height A8R8G8B8, no automatic depth surface.
// False, with nothing left behind, when any step fails.
bool CreateOwnDevice(Device& device, uint32_t width, uint32_t height, const char* windowClass);
// Releases a device we created, its Direct3D object and its window. Default-pool objects
// must have been dropped first (RenderDevice::Destroy does that).
void DestroyOwnDevice(Device& device);
// The device behind a pointer of the game process (the game's own IDirect3DDevice9).
NativeDevice* NativeFromHost(HostWord device);
// TestCooperativeLevel, as is. RenderDevice::Judge is the one place that acts on it.
DeviceState TestCooperativeLevel(Device& device);
// IDirect3DDevice9::Reset of a device we created, with its own parameters and a new size.
bool ResetOwnDevice(Device& device, uint32_t width, uint32_t height);
bool GetCaps(Device& device, DeviceCaps& out);
// CheckDeviceMultiSampleType for a colour and a depth format, windowed: the smaller count
// of quality levels, or false when either format cannot be multisampled that way.
bool CheckMultiSample(Device& device, Format colour, Format depth, uint32_t type, uint32_t& qualityLevels);
// The focus window the device was created with (GetCreationParameters).
void* FocusWindow(Device& device);

// [SECTION] Resources
// Levels 0: a full mip chain, as many as the device chooses for the size.
Texture* CreateTexture(Device& device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                       Format format, Pool pool);
Surface* CreateRenderTarget(Device& device, uint32_t width, uint32_t height, Format format, uint32_t multiSample,
                            uint32_t quality, bool lockable);
Surface* CreateDepthStencil(Device& device, uint32_t width, uint32_t height, Format format, uint32_t multiSample,
                            uint32_t quality, bool discard);
Surface* CreateOffscreenPlain(Device& device, uint32_t width, uint32_t height, Format format, Pool pool);
VertexBuffer* CreateVertexBuffer(Device& device, uint32_t bytes, uint32_t usage, uint32_t fvf, Pool pool);
IndexBuffer* CreateIndexBuffer(Device& device, uint32_t bytes, uint32_t usage, Format format, Pool pool);
VertexDecl* CreateVertexDecl(Device& device, const VertexElement* elements, uint32_t count);
PixelShader* CreatePixelShader(Device& device, const void* code);
VertexShader* CreateVertexShader(Device& device, const void* code);
StateBlock* CreateStateBlock(Device& device);  // D3DSBT_ALL
bool CaptureStateBlock(StateBlock* block);
bool ApplyStateBlock(StateBlock* block);

uint32_t LevelCount(Texture* texture);
bool LevelDesc(Texture* texture, uint32_t level, SurfaceDesc& out);
bool Desc(Surface* surface, SurfaceDesc& out);
Surface* SurfaceLevel(Texture* texture, uint32_t level);

// [SECTION] Locking: trusted only after checking
// What a lock hands out. The rows are trusted for exactly height rows of width pixels:
// RenderLock (render/RenderLock.h) checks a lock's pitch and format before anyone reads.
struct LockedRect {
  uint8_t* bits = nullptr;
  uint32_t pitch = 0;
};
// LockRect as is: the backend's answer, checked by no one yet.
bool LockRawLevel(Texture* texture, uint32_t level, uint32_t flags, LockedRect& out);
void UnlockLevel(Texture* texture, uint32_t level);
bool LockRawSurface(Surface* surface, uint32_t flags, LockedRect& out);
void UnlockSurface(Surface* surface);
// Buffers have no pitch: the locked range is exactly the bytes asked for.
void* LockVertexBuffer(VertexBuffer* buffer, uint32_t offset, uint32_t bytes);
void UnlockVertexBuffer(VertexBuffer* buffer);
void* LockIndexBuffer(IndexBuffer* buffer, uint32_t offset, uint32_t bytes);
void UnlockIndexBuffer(IndexBuffer* buffer);

// [SECTION] Device state
bool SetRenderState(Device& device, RenderState state, uint32_t value);
uint32_t GetRenderState(Device& device, RenderState state);
bool SetSamplerState(Device& device, uint32_t sampler, SamplerState state, uint32_t value);
uint32_t GetSamplerState(Device& device, uint32_t sampler, SamplerState state);
bool SetStageState(Device& device, uint32_t stage, StageState state, uint32_t value);
uint32_t GetStageState(Device& device, uint32_t stage, StageState state);
bool SetTexture(Device& device, uint32_t stage, Texture* texture);
// The texture bound at a stage, when it is a plain 2D texture; null for a cube or volume.
Texture* GetPlainTexture(Device& device, uint32_t stage);
// A texture the game made on this device, behind a pointer of its process (a raster's
// Direct3D texture), with one reference taken for the caller: the game keeps its own, so
// the texture lives while either holds it. Null for a null pointer, or one the device does
// not know.
Texture* AdoptGameTexture(Device& device, HostWord texture);
bool SetFvf(Device& device, uint32_t fvf);
bool SetVertexDecl(Device& device, VertexDecl* declaration);
bool SetStreamSource(Device& device, VertexBuffer* buffer, uint32_t stride);
bool SetIndices(Device& device, IndexBuffer* buffer);
bool SetPixelShader(Device& device, PixelShader* shader);
bool SetVertexShader(Device& device, VertexShader* shader);
bool SetPixelConstants(Device& device, uint32_t first, const float* vectors, uint32_t count);
bool SetVertexConstants(Device& device, uint32_t first, const float* vectors, uint32_t count);
bool SetScissor(Device& device, const Rect& rect);
bool GetScissor(Device& device, Rect& out);
bool SetViewport(Device& device, const Viewport& viewport);
bool GetViewport(Device& device, Viewport& out);
bool SetRenderTarget(Device& device, uint32_t index, Surface* surface);
Surface* GetRenderTarget(Device& device, uint32_t index);
bool SetDepthStencil(Device& device, Surface* surface);
Surface* GetDepthStencil(Device& device);
bool SetTransform(Device& device, TransformKind kind, const Matrix& matrix);
bool GetTransform(Device& device, TransformKind kind, Matrix& out);
bool SetLight(Device& device, uint32_t index, const Light& light);
bool EnableLight(Device& device, uint32_t index, bool on);
bool SetMaterial(Device& device, const Material& material);

// [SECTION] Drawing and copying
bool Clear(Device& device, uint32_t flags, uint32_t colour, float z, uint32_t stencil);
bool BeginScene(Device& device);
bool EndScene(Device& device);
bool DrawUp(Device& device, Primitive primitive, uint32_t count, const void* vertices, uint32_t stride);
bool DrawIndexed(Device& device, Primitive primitive, int32_t baseVertex, uint32_t minIndex, uint32_t vertexCount,
                 uint32_t startIndex, uint32_t count);
// StretchRect; null rectangles mean the whole surface.
bool StretchRect(Device& device, Surface* source, const Rect* sourceRect, Surface* target, const Rect* targetRect,
                 bool linear);
// GetRenderTargetData: a render target into a system-memory surface of its size and format.
bool GetRenderTargetData(Device& device, Surface* renderTarget, Surface* systemSurface);

}  // namespace render
