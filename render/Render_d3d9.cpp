// render/Render.h over the real IDirect3DDevice9: each call is the device's own, with the
// interface's values passed straight through. Built into the DLL and the Windows test
// program. d3d9.dll is not imported: the game has it loaded long before we draw, and a
// device of our own reaches Direct3DCreate9 through GetProcAddress, so the plug-in's
// import table names only DLLs every Windows has.
//
// Index
//   [SECTION] Objects
//   [SECTION] Devices
//   [SECTION] Resources
//   [SECTION] Locking
//   [SECTION] Device state
//   [SECTION] Drawing and copying
#include <windows.h>
#include <d3d9.h>

#include <algorithm>
#include <cstring>

#include "render/Render.h"
#include "render/RenderDevice.h"

namespace render {

// What a device of our own needs besides itself.
struct OwnDeviceParts {
  IDirect3D9* d3d = nullptr;
  HWND window = nullptr;
  // The settings the device last took. ResetOwnDevice starts from them and changes the stored size
  // only after a reset has succeeded.
  D3DPRESENT_PARAMETERS parameters{};
};

}  // namespace render

namespace {

using render::Device, render::Format, render::Pool, render::Surface, render::Texture;

// A null native pointer stays null through the cast, so callers test D(device) before using it.
IDirect3DDevice9* D(const Device& device) { return reinterpret_cast<IDirect3DDevice9*>(device.native); }
IDirect3DTexture9* T(Texture* texture) { return reinterpret_cast<IDirect3DTexture9*>(texture); }
IDirect3DSurface9* S(Surface* surface) { return reinterpret_cast<IDirect3DSurface9*>(surface); }
template <class Ours, class Theirs>
Ours* Ours_(Theirs* object) {
  return reinterpret_cast<Ours*>(object);
}

// Takes any COM interface pointer as void*: Direct3D 9 interfaces derive singly from IUnknown, so
// the address is the same. Null is accepted and does nothing.
void ReleaseUnknown(void* object) {
  if (object) static_cast<IUnknown*>(object)->Release();
}

// Draws and copies leave a device alone once RenderDevice::Judge found it lost.
bool Drawable(const Device& device) { return D(device) && RenderDevice::CanDraw(device); }

// A plain cast: Format's numbers must equal D3DFORMAT's, as Pool's must equal D3DPOOL's. FromDesc
// relies on the same match in the other direction.
D3DFORMAT F(Format format) { return static_cast<D3DFORMAT>(format); }
D3DPOOL P(Pool pool) { return static_cast<D3DPOOL>(pool); }

// The hidden windows' classes, each registered once per process (on the device's thread)
// and never unregistered: the plug-in's own and the radar's.
bool RegisterWindowClass(const char* name) {
  constexpr int kMaxClasses = 4;
  static const char* registered[kMaxClasses] = {};
  // The first empty slot, or -1 when all four are taken. A fifth name is then registered but not
  // remembered, and a later call for it succeeds through ERROR_CLASS_ALREADY_EXISTS below.
  int free = -1;
  for (int i = 0; i < kMaxClasses; ++i) {
    if (registered[i] && std::strcmp(registered[i], name) == 0) return true;
    if (!registered[i] && free < 0) free = i;
  }
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = name;
  if (RegisterClassA(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  if (free >= 0) registered[free] = name;  // names are the parts' constants: kept by pointer
  return true;
}

using CreateFn = IDirect3D9*(WINAPI*)(UINT);

CreateFn Direct3DCreate() {
  // The lambda runs on the first call alone, and a failure is kept too: once this is null, later
  // calls return null without looking for the library again.
  static CreateFn create = [] {
    HMODULE library = LoadLibraryA("d3d9.dll");  // kept for the process: devices live on it
    return library ? reinterpret_cast<CreateFn>(reinterpret_cast<void*>(GetProcAddress(library, "Direct3DCreate9")))
                   : nullptr;
  }();
  return create;
}

}  // namespace

namespace render {

// [SECTION] Objects
void Release(Texture* object) { ReleaseUnknown(object); }
void Release(Surface* object) { ReleaseUnknown(object); }
void Release(VertexBuffer* object) { ReleaseUnknown(object); }
void Release(IndexBuffer* object) { ReleaseUnknown(object); }
void Release(VertexDecl* object) { ReleaseUnknown(object); }
void Release(PixelShader* object) { ReleaseUnknown(object); }
void Release(VertexShader* object) { ReleaseUnknown(object); }
void Release(StateBlock* object) { ReleaseUnknown(object); }

// [SECTION] Devices

bool CreateOwnDevice(Device& device, uint32_t width, uint32_t height, const char* windowClass) {
  // Each step runs only if the one before it worked, and all failures after the allocation meet in
  // one cleanup block. The caller's device is written at the very end, so a failed call leaves it
  // as it was. The state field is left to RenderDevice::CreateOwn.
  CreateFn create = Direct3DCreate();
  if (!create || !windowClass || !RegisterWindowClass(windowClass)) return false;
  auto* own = new OwnDeviceParts;
  own->d3d = create(D3D_SDK_VERSION);
  if (own->d3d) {
    // The window is never shown: it lacks WS_VISIBLE, lies far off the desktop and cannot be
    // activated. Its one-pixel size does not limit rendering, because the back buffer's size is
    // given explicitly below.
    own->window = CreateWindowExA(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, windowClass, "", WS_POPUP, -32000, -32000, 1,
                                  1, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  }
  IDirect3DDevice9* created = nullptr;
  if (own->window) {
    D3DPRESENT_PARAMETERS& p = own->parameters;
    p.BackBufferWidth = width;
    p.BackBufferHeight = height;
    p.BackBufferFormat = D3DFMT_A8R8G8B8;
    // Direct3D treats a count of 0 as 1, so there is still one back buffer.
    p.BackBufferCount = 0;
    p.MultiSampleType = D3DMULTISAMPLE_NONE;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.hDeviceWindow = own->window;
    p.Windowed = TRUE;
    // No depth surface comes with the device. A part that needs depth makes one with
    // CreateDepthStencil and binds it with SetDepthStencil.
    p.EnableAutoDepthStencil = FALSE;
    D3DPRESENT_PARAMETERS asked = p;  // CreateDevice may write into what it is given
    // Hardware vertex processing is required, with no software fallback: an adapter without it
    // makes the whole creation fail.
    if (FAILED(own->d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, own->window,
                                      D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_NOWINDOWCHANGES, &asked,
                                      &created))) {
      created = nullptr;
    }
  }
  // Whichever step failed, what exists by now is undone: the window and the Direct3D object are
  // each tested, since either may never have been made.
  if (!created) {
    if (own->window) DestroyWindow(own->window);
    if (own->d3d) own->d3d->Release();
    delete own;
    return false;
  }
  device.native = reinterpret_cast<NativeDevice*>(created);
  device.own = own;
  return true;
}

void DestroyOwnDevice(Device& device) {
  // The device goes before the Direct3D object and the window it was created with. This Release
  // happens whether or not own is set, so RenderDevice::DestroyOwn checks own first; on the game's
  // device it would drop a reference that is not ours.
  if (IDirect3DDevice9* d = D(device)) d->Release();
  if (OwnDeviceParts* own = device.own) {
    if (own->d3d) own->d3d->Release();
    if (own->window) DestroyWindow(own->window);
    delete own;
  }
  device.native = nullptr;
  device.own = nullptr;
}

// The pointer is borrowed: no reference is added, so none may be released for it.
NativeDevice* NativeFromHost(HostWord device) { return reinterpret_cast<NativeDevice*>(device); }

DeviceState TestCooperativeLevel(Device& device) {
  if (!D(device)) return DeviceState::Lost;
  switch (D(device)->TestCooperativeLevel()) {
    case D3D_OK:
      return DeviceState::Usable;
    case D3DERR_DEVICENOTRESET:
      return DeviceState::NeedsReset;
    // D3DERR_DEVICELOST lands here along with driver errors: the device cannot be reset yet, and
    // the caller has to ask again later.
    default:
      return DeviceState::Lost;
  }
}

bool ResetOwnDevice(Device& device, uint32_t width, uint32_t height) {
  if (!D(device) || !device.own) return false;
  // Works on a copy, so a failed reset keeps the old size on record. If a 256x256 device is
  // refused 512x512, the stored parameters still say 256x256. Reset may also write into the
  // structure it is given. Default-pool objects must be gone by now; RenderDevice::ResetOwn sees
  // to that.
  D3DPRESENT_PARAMETERS parameters = device.own->parameters;
  parameters.BackBufferWidth = width;
  parameters.BackBufferHeight = height;
  if (FAILED(D(device)->Reset(&parameters))) return false;
  device.own->parameters.BackBufferWidth = width;
  device.own->parameters.BackBufferHeight = height;
  return true;
}

bool GetCaps(Device& device, DeviceCaps& out) {
  D3DCAPS9 caps{};
  if (!D(device) || FAILED(D(device)->GetDeviceCaps(&caps))) return false;
  out.anisotropicMinFilter = (caps.TextureFilterCaps & D3DPTFILTERCAPS_MINFANISOTROPIC) != 0;
  // A driver that reports 0 is read as 1, meaning no anisotropy, so the value is always a usable
  // level.
  out.maxAnisotropy = std::max<uint32_t>(1, caps.MaxAnisotropy);
  // A blend factor counts as supported only when it works on both the source and the destination
  // side; the depth bias below likewise needs both its constant and its slope-scaled part.
  out.blendFactor = (caps.SrcBlendCaps & D3DPBLENDCAPS_BLENDFACTOR) && (caps.DestBlendCaps & D3DPBLENDCAPS_BLENDFACTOR);
  out.depthBias = (caps.RasterCaps & D3DPRASTERCAPS_DEPTHBIAS) && (caps.RasterCaps & D3DPRASTERCAPS_SLOPESCALEDEPTHBIAS);
  out.maxTextureBlendStages = caps.MaxTextureBlendStages;
  out.maxPrimitiveCount = caps.MaxPrimitiveCount;
  out.simultaneousTargets = std::max<uint32_t>(1, caps.NumSimultaneousRTs);
  // Takes the major number out of the packed version: 0xFFFE0300 gives 3. A device without shaders
  // reports 0.
  out.vertexShaderModel = D3DSHADER_VERSION_MAJOR(caps.VertexShaderVersion);
  out.pixelShaderModel = D3DSHADER_VERSION_MAJOR(caps.PixelShaderVersion);
  return true;
}

bool CheckMultiSample(Device& device, Format colour, Format depth, uint32_t type, uint32_t& qualityLevels) {
  IDirect3D9* d3d = nullptr;
  // GetDirect3D adds a reference to the object it returns, which is why it is released below. On
  // this early return qualityLevels is not written.
  if (!D(device) || FAILED(D(device)->GetDirect3D(&d3d))) return false;
  DWORD colourLevels = 0, depthLevels = 0;
  const auto kind = static_cast<D3DMULTISAMPLE_TYPE>(type);
  // Colour and depth surfaces used together must share the sample type, so both formats have to
  // support it. TRUE asks about windowed mode.
  const bool ok =
      SUCCEEDED(d3d->CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, F(colour), TRUE, kind, &colourLevels)) &&
      SUCCEEDED(d3d->CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, F(depth), TRUE, kind, &depthLevels));
  d3d->Release();
  // The smaller count is what both formats can do: 4 colour levels and 2 depth levels give 2, so
  // the quality passed at creation may be 0 or 1.
  qualityLevels = ok ? std::min(colourLevels, depthLevels) : 0;
  return ok;
}

void* FocusWindow(Device& device) {
  // The window is the one named when the device was created. It still belongs to its creator.
  D3DDEVICE_CREATION_PARAMETERS parameters{};
  if (!D(device) || FAILED(D(device)->GetCreationParameters(&parameters))) return nullptr;
  return parameters.hFocusWindow;
}

// [SECTION] Resources

Texture* CreateTexture(Device& device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                       Format format, Pool pool) {
  // A levels value of 0 asks Direct3D for the full mip chain. The caller owns the one reference
  // returned and gives it back through Release, as with the other Create functions here.
  IDirect3DTexture9* texture = nullptr;
  if (!D(device) || FAILED(D(device)->CreateTexture(width, height, levels, usage, F(format), P(pool), &texture, nullptr))) {
    return nullptr;
  }
  return Ours_<Texture>(texture);
}

Surface* CreateRenderTarget(Device& device, uint32_t width, uint32_t height, Format format, uint32_t multiSample,
                            uint32_t quality, bool lockable) {
  // The sample type and quality must be a pair the device supports (see CheckMultiSample), and a
  // depth surface used with this target needs the same pair.
  IDirect3DSurface9* surface = nullptr;
  if (!D(device) || FAILED(D(device)->CreateRenderTarget(width, height, F(format),
                                                         static_cast<D3DMULTISAMPLE_TYPE>(multiSample), quality,
                                                         lockable, &surface, nullptr))) {
    return nullptr;
  }
  return Ours_<Surface>(surface);
}

Surface* CreateDepthStencil(Device& device, uint32_t width, uint32_t height, Format format, uint32_t multiSample,
                            uint32_t quality, bool discard) {
  // With discard set, the depth contents may be lost once another depth surface is bound, so they
  // cannot be relied on after switching back.
  IDirect3DSurface9* surface = nullptr;
  if (!D(device) || FAILED(D(device)->CreateDepthStencilSurface(width, height, F(format),
                                                                static_cast<D3DMULTISAMPLE_TYPE>(multiSample),
                                                                quality, discard, &surface, nullptr))) {
    return nullptr;
  }
  return Ours_<Surface>(surface);
}

Surface* CreateOffscreenPlain(Device& device, uint32_t width, uint32_t height, Format format, Pool pool) {
  // In the system-memory pool this is the kind of surface GetRenderTargetData copies into.
  IDirect3DSurface9* surface = nullptr;
  if (!D(device) ||
      FAILED(D(device)->CreateOffscreenPlainSurface(width, height, F(format), P(pool), &surface, nullptr))) {
    return nullptr;
  }
  return Ours_<Surface>(surface);
}

VertexBuffer* CreateVertexBuffer(Device& device, uint32_t bytes, uint32_t usage, uint32_t fvf, Pool pool) {
  // An fvf of 0 is valid and suits vertices described by a declaration instead.
  IDirect3DVertexBuffer9* buffer = nullptr;
  if (!D(device) || FAILED(D(device)->CreateVertexBuffer(bytes, usage, fvf, P(pool), &buffer, nullptr))) return nullptr;
  return Ours_<VertexBuffer>(buffer);
}

IndexBuffer* CreateIndexBuffer(Device& device, uint32_t bytes, uint32_t usage, Format format, Pool pool) {
  IDirect3DIndexBuffer9* buffer = nullptr;
  if (!D(device) || FAILED(D(device)->CreateIndexBuffer(bytes, usage, F(format), P(pool), &buffer, nullptr))) {
    return nullptr;
  }
  return Ours_<IndexBuffer>(buffer);
}

VertexDecl* CreateVertexDecl(Device& device, const VertexElement* elements, uint32_t count) {
  constexpr uint32_t kMaxElements = 8;
  if (!D(device) || count >= kMaxElements) return nullptr;
  D3DVERTEXELEMENT9 table[kMaxElements + 1];
  for (uint32_t i = 0; i < count; ++i) {
    // All elements read stream 0, the stream SetStreamSource binds, and have usage index 0, so two
    // elements of one declaration cannot share a usage. A floats value other than 2 is taken as
    // three floats.
    table[i] = {0, elements[i].offset,
                static_cast<BYTE>(elements[i].floats == 2 ? D3DDECLTYPE_FLOAT2 : D3DDECLTYPE_FLOAT3),
                D3DDECLMETHOD_DEFAULT, elements[i].usage, 0};
  }
  // Direct3D finds the table's length by this end marker, as no count is passed.
  table[count] = D3DDECL_END();
  IDirect3DVertexDeclaration9* declaration = nullptr;
  if (FAILED(D(device)->CreateVertexDeclaration(table, &declaration))) return nullptr;
  return Ours_<VertexDecl>(declaration);
}

PixelShader* CreatePixelShader(Device& device, const void* code) {
  // No length is passed because shader bytecode ends with its own end token; the code must
  // therefore be a complete program.
  IDirect3DPixelShader9* shader = nullptr;
  if (!D(device) || !code || FAILED(D(device)->CreatePixelShader(static_cast<const DWORD*>(code), &shader))) {
    return nullptr;
  }
  return Ours_<PixelShader>(shader);
}

VertexShader* CreateVertexShader(Device& device, const void* code) {
  IDirect3DVertexShader9* shader = nullptr;
  if (!D(device) || !code || FAILED(D(device)->CreateVertexShader(static_cast<const DWORD*>(code), &shader))) {
    return nullptr;
  }
  return Ours_<VertexShader>(shader);
}

StateBlock* CreateStateBlock(Device& device) {
  IDirect3DStateBlock9* block = nullptr;
  // Unlike the other Create functions this needs a device judged usable. D3DSBT_ALL also records
  // the current state at once, so the block can be applied without a separate capture. It must be
  // released before a Reset.
  if (!Drawable(device) || FAILED(D(device)->CreateStateBlock(D3DSBT_ALL, &block))) return nullptr;
  return Ours_<StateBlock>(block);
}

bool CaptureStateBlock(StateBlock* block) {
  // Records the device's present values again for the states the block covers, replacing those it
  // held.
  return block && SUCCEEDED(reinterpret_cast<IDirect3DStateBlock9*>(block)->Capture());
}

bool ApplyStateBlock(StateBlock* block) {
  return block && SUCCEEDED(reinterpret_cast<IDirect3DStateBlock9*>(block)->Apply());
}

// Null counts as a texture without levels, so a loop over the levels does nothing.
uint32_t LevelCount(Texture* texture) { return texture ? T(texture)->GetLevelCount() : 0; }

namespace {
void FromDesc(const D3DSURFACE_DESC& desc, SurfaceDesc& out) {
  out.width = desc.Width;
  out.height = desc.Height;
  out.format = static_cast<Format>(desc.Format);
  out.pool = static_cast<Pool>(desc.Pool);
  out.usage = desc.Usage;
  out.multiSample = desc.MultiSampleType;
  out.multiSampleQuality = desc.MultiSampleQuality;
}
}  // namespace

bool LevelDesc(Texture* texture, uint32_t level, SurfaceDesc& out) {
  D3DSURFACE_DESC desc{};
  // Direct3D refuses a level beyond the chain; out then keeps its old contents.
  if (!texture || FAILED(T(texture)->GetLevelDesc(level, &desc))) return false;
  FromDesc(desc, out);
  return true;
}

bool Desc(Surface* surface, SurfaceDesc& out) {
  D3DSURFACE_DESC desc{};
  if (!surface || FAILED(S(surface)->GetDesc(&desc))) return false;
  FromDesc(desc, out);
  return true;
}

Surface* SurfaceLevel(Texture* texture, uint32_t level) {
  IDirect3DSurface9* surface = nullptr;
  // The surface comes with a reference of its own, so the caller must release it even though it is
  // part of the texture.
  if (!texture || FAILED(T(texture)->GetSurfaceLevel(level, &surface))) return nullptr;
  return Ours_<Surface>(surface);
}

// [SECTION] Locking

bool LockRawLevel(Texture* texture, uint32_t level, uint32_t flags, LockedRect& out) {
  D3DLOCKED_RECT rect{};
  // A null rectangle locks the whole level. The pitch is the distance in bytes between rows and
  // may exceed the row's data: 100 pixels of 4 bytes fill 400 bytes, yet the pitch may be 512.
  // Even when the pitch comes out as 0 the level is locked and needs UnlockLevel.
  if (!texture || FAILED(T(texture)->LockRect(level, &rect, nullptr, flags))) return false;
  out.bits = static_cast<uint8_t*>(rect.pBits);
  // A negative pitch (rows stored bottom-up) becomes 0, which holds no row: unreadable.
  out.pitch = rect.Pitch > 0 ? static_cast<uint32_t>(rect.Pitch) : 0;
  return true;
}

void UnlockLevel(Texture* texture, uint32_t level) {
  if (texture) T(texture)->UnlockRect(level);
}

bool LockRawSurface(Surface* surface, uint32_t flags, LockedRect& out) {
  D3DLOCKED_RECT rect{};
  if (!surface || FAILED(S(surface)->LockRect(&rect, nullptr, flags))) return false;
  out.bits = static_cast<uint8_t*>(rect.pBits);
  // Negative pitches become 0, by the same rule as in LockRawLevel.
  out.pitch = rect.Pitch > 0 ? static_cast<uint32_t>(rect.Pitch) : 0;
  return true;
}

void UnlockSurface(Surface* surface) {
  if (surface) S(surface)->UnlockRect();
}

void* LockVertexBuffer(VertexBuffer* buffer, uint32_t offset, uint32_t bytes) {
  void* data = nullptr;
  // Flags of 0 promise nothing about old contents, so the call may wait until the GPU has finished
  // with the buffer. An offset and size of 0 lock all of it.
  if (!buffer || FAILED(reinterpret_cast<IDirect3DVertexBuffer9*>(buffer)->Lock(offset, bytes, &data, 0))) {
    return nullptr;
  }
  return data;
}

void UnlockVertexBuffer(VertexBuffer* buffer) {
  if (buffer) reinterpret_cast<IDirect3DVertexBuffer9*>(buffer)->Unlock();
}

void* LockIndexBuffer(IndexBuffer* buffer, uint32_t offset, uint32_t bytes) {
  void* data = nullptr;
  if (!buffer || FAILED(reinterpret_cast<IDirect3DIndexBuffer9*>(buffer)->Lock(offset, bytes, &data, 0))) return nullptr;
  return data;
}

void UnlockIndexBuffer(IndexBuffer* buffer) {
  if (buffer) reinterpret_cast<IDirect3DIndexBuffer9*>(buffer)->Unlock();
}

// [SECTION] Device state

bool SetRenderState(Device& device, RenderState state, uint32_t value) {
  // The state functions ask only for a device, not for a usable one: the judgement is checked by
  // state block creation and by the drawing and copying calls.
  return D(device) && SUCCEEDED(D(device)->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), value));
}

uint32_t GetRenderState(Device& device, RenderState state) {
  // The result is 0 both when the call fails and when the state really is 0; a caller cannot tell
  // these apart. GetSamplerState and GetStageState behave alike.
  DWORD value = 0;
  if (D(device)) D(device)->GetRenderState(static_cast<D3DRENDERSTATETYPE>(state), &value);
  return value;
}

bool SetSamplerState(Device& device, uint32_t sampler, SamplerState state, uint32_t value) {
  return D(device) && SUCCEEDED(D(device)->SetSamplerState(sampler, static_cast<D3DSAMPLERSTATETYPE>(state), value));
}

uint32_t GetSamplerState(Device& device, uint32_t sampler, SamplerState state) {
  DWORD value = 0;
  if (D(device)) D(device)->GetSamplerState(sampler, static_cast<D3DSAMPLERSTATETYPE>(state), &value);
  return value;
}

bool SetStageState(Device& device, uint32_t stage, StageState state, uint32_t value) {
  return D(device) &&
         SUCCEEDED(D(device)->SetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(state), value));
}

uint32_t GetStageState(Device& device, uint32_t stage, StageState state) {
  DWORD value = 0;
  if (D(device)) D(device)->GetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(state), &value);
  return value;
}

bool SetTexture(Device& device, uint32_t stage, Texture* texture) {
  // A null texture unbinds the stage. Direct3D takes its own reference to what is bound.
  return D(device) && SUCCEEDED(D(device)->SetTexture(stage, T(texture)));
}

Texture* GetPlainTexture(Device& device, uint32_t stage) {
  IDirect3DBaseTexture9* bound = nullptr;
  // GetTexture adds a reference to what it returns. A plain texture passes that reference to the
  // caller, who must release it; an empty stage gives null.
  if (!D(device) || FAILED(D(device)->GetTexture(stage, &bound)) || !bound) return nullptr;
  if (bound->GetType() != D3DRTYPE_TEXTURE) {
    // A cube or volume texture cannot be handed out as a Texture, so its added reference is
    // dropped here or it would leak.
    bound->Release();
    return nullptr;
  }
  return Ours_<Texture>(static_cast<IDirect3DTexture9*>(bound));
}

Texture* AdoptGameTexture(Device& device, HostWord texture) {
  if (!D(device) || !texture) return nullptr;
  auto* game = reinterpret_cast<IDirect3DTexture9*>(texture);
  // Our own reference makes the later Release match this call and leave the game's count alone.
  // The word must hold the address of a live two-dimensional texture, since it is dereferenced
  // here.
  game->AddRef();
  return Ours_<Texture>(game);
}

// The vertex format and the vertex declaration replace each other in Direct3D 9: whichever was set
// last applies.
bool SetFvf(Device& device, uint32_t fvf) { return D(device) && SUCCEEDED(D(device)->SetFVF(fvf)); }

bool SetVertexDecl(Device& device, VertexDecl* declaration) {
  return D(device) &&
         SUCCEEDED(D(device)->SetVertexDeclaration(reinterpret_cast<IDirect3DVertexDeclaration9*>(declaration)));
}

bool SetStreamSource(Device& device, VertexBuffer* buffer, uint32_t stride) {
  // Binds stream 0 from the buffer's first byte; a draw that starts further in does so through
  // DrawIndexed's baseVertex.
  return D(device) &&
         SUCCEEDED(D(device)->SetStreamSource(0, reinterpret_cast<IDirect3DVertexBuffer9*>(buffer), 0, stride));
}

bool SetIndices(Device& device, IndexBuffer* buffer) {
  return D(device) && SUCCEEDED(D(device)->SetIndices(reinterpret_cast<IDirect3DIndexBuffer9*>(buffer)));
}

bool SetPixelShader(Device& device, PixelShader* shader) {
  // Null returns pixel work to the fixed-function texture stages, just as a null vertex shader
  // brings back fixed-function transforms and lighting.
  return D(device) && SUCCEEDED(D(device)->SetPixelShader(reinterpret_cast<IDirect3DPixelShader9*>(shader)));
}

bool SetVertexShader(Device& device, VertexShader* shader) {
  return D(device) && SUCCEEDED(D(device)->SetVertexShader(reinterpret_cast<IDirect3DVertexShader9*>(shader)));
}

bool SetPixelConstants(Device& device, uint32_t first, const float* vectors, uint32_t count) {
  // The count is in registers of four floats: first 4 with count 2 reads 8 floats and fills c4 and
  // c5. The vertex version counts the same way.
  return D(device) && SUCCEEDED(D(device)->SetPixelShaderConstantF(first, vectors, count));
}

bool SetVertexConstants(Device& device, uint32_t first, const float* vectors, uint32_t count) {
  return D(device) && SUCCEEDED(D(device)->SetVertexShaderConstantF(first, vectors, count));
}

bool SetScissor(Device& device, const Rect& rect) {
  // The right and bottom edges lie outside the area: left 10 and right 20 cover ten columns.
  const RECT r{rect.left, rect.top, rect.right, rect.bottom};
  return D(device) && SUCCEEDED(D(device)->SetScissorRect(&r));
}

bool GetScissor(Device& device, Rect& out) {
  RECT r{};
  if (!D(device) || FAILED(D(device)->GetScissorRect(&r))) return false;
  out = {static_cast<int32_t>(r.left), static_cast<int32_t>(r.top), static_cast<int32_t>(r.right),
         static_cast<int32_t>(r.bottom)};
  return true;
}

bool SetViewport(Device& device, const Viewport& viewport) {
  const D3DVIEWPORT9 v{viewport.x, viewport.y, viewport.width, viewport.height, viewport.minZ, viewport.maxZ};
  return D(device) && SUCCEEDED(D(device)->SetViewport(&v));
}

bool GetViewport(Device& device, Viewport& out) {
  D3DVIEWPORT9 v{};
  if (!D(device) || FAILED(D(device)->GetViewport(&v))) return false;
  out = {v.X, v.Y, v.Width, v.Height, v.MinZ, v.MaxZ};
  return true;
}

bool SetRenderTarget(Device& device, uint32_t index, Surface* surface) {
  // Direct3D sets the viewport to the full new target when target 0 changes, so a smaller viewport
  // has to be set after this call. Null switches off an index above 0; target 0 cannot be null.
  return D(device) && SUCCEEDED(D(device)->SetRenderTarget(index, S(surface)));
}

Surface* GetRenderTarget(Device& device, uint32_t index) {
  IDirect3DSurface9* surface = nullptr;
  // The caller receives an added reference and must release it, or a default-pool target would
  // stay alive and block a later Reset. GetDepthStencil follows the same rule.
  if (!D(device) || FAILED(D(device)->GetRenderTarget(index, &surface))) return nullptr;
  return Ours_<Surface>(surface);
}

bool SetDepthStencil(Device& device, Surface* surface) {
  // Null detaches the depth surface, leaving drawing without a depth buffer.
  return D(device) && SUCCEEDED(D(device)->SetDepthStencilSurface(S(surface)));
}

Surface* GetDepthStencil(Device& device) {
  IDirect3DSurface9* surface = nullptr;
  if (!D(device) || FAILED(D(device)->GetDepthStencilSurface(&surface))) return nullptr;
  return Ours_<Surface>(surface);
}

bool SetTransform(Device& device, TransformKind kind, const Matrix& matrix) {
  D3DMATRIX m;
  // Both matrices hold 16 floats, and the copy keeps their order, with no transposing. The
  // assertion stops the build if Matrix changes size.
  static_assert(sizeof m == sizeof matrix.m);
  std::copy(&matrix.m[0][0], &matrix.m[0][0] + 16, &m.m[0][0]);
  return D(device) && SUCCEEDED(D(device)->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(kind), &m));
}

bool GetTransform(Device& device, TransformKind kind, Matrix& out) {
  D3DMATRIX m;
  if (!D(device) || FAILED(D(device)->GetTransform(static_cast<D3DTRANSFORMSTATETYPE>(kind), &m))) return false;
  std::copy(&m.m[0][0], &m.m[0][0] + 16, &out.m[0][0]);
  return true;
}

bool SetLight(Device& device, uint32_t index, const Light& light) {
  // Only directional lights are made. Ambient and specular stay zero from the initialiser, so the
  // light adds diffuse colour alone.
  D3DLIGHT9 l{};
  l.Type = D3DLIGHT_DIRECTIONAL;
  l.Diffuse = {light.diffuse.r, light.diffuse.g, light.diffuse.b, light.diffuse.a};
  l.Direction = {light.direction[0], light.direction[1], light.direction[2]};
  return D(device) && SUCCEEDED(D(device)->SetLight(index, &l));
}

bool EnableLight(Device& device, uint32_t index, bool on) {
  return D(device) && SUCCEEDED(D(device)->LightEnable(index, on));
}

bool SetMaterial(Device& device, const Material& material) {
  const auto c = [](const Colour4& colour) { return D3DCOLORVALUE{colour.r, colour.g, colour.b, colour.a}; };
  // The order follows D3DMATERIAL9's fields: diffuse, ambient, specular, emissive, power. Swapping
  // two colours would still compile.
  const D3DMATERIAL9 m{c(material.diffuse), c(material.ambient), c(material.specular), c(material.emissive),
                       material.power};
  return D(device) && SUCCEEDED(D(device)->SetMaterial(&m));
}

// [SECTION] Drawing and copying

bool Clear(Device& device, uint32_t flags, uint32_t colour, float z, uint32_t stencil) {
  // No rectangles are given, so the clear covers the current viewport, not necessarily the whole
  // target.
  return Drawable(device) && SUCCEEDED(D(device)->Clear(0, nullptr, flags, colour, z, stencil));
}

bool BeginScene(Device& device) { return Drawable(device) && SUCCEEDED(D(device)->BeginScene()); }

// Asks only for a device, so a scene already begun can still be closed after the device was judged
// lost.
bool EndScene(Device& device) { return D(device) && SUCCEEDED(D(device)->EndScene()); }

bool DrawUp(Device& device, Primitive primitive, uint32_t count, const void* vertices, uint32_t stride) {
  // The count is in primitives: 2 triangles as a list read 6 vertices. Direct3D leaves stream 0
  // unbound after this call, so a later DrawIndexed needs SetStreamSource again.
  return Drawable(device) && vertices &&
         SUCCEEDED(D(device)->DrawPrimitiveUP(static_cast<D3DPRIMITIVETYPE>(primitive), count, vertices, stride));
}

bool DrawIndexed(Device& device, Primitive primitive, int32_t baseVertex, uint32_t minIndex, uint32_t vertexCount,
                 uint32_t startIndex, uint32_t count) {
  // The base is added to every index: base 100 and index 3 read vertex 103. minIndex and
  // vertexCount describe the range of vertices used, counted from that base.
  return Drawable(device) &&
         SUCCEEDED(D(device)->DrawIndexedPrimitive(static_cast<D3DPRIMITIVETYPE>(primitive), baseVertex, minIndex,
                                                   vertexCount, startIndex, count));
}

bool StretchRect(Device& device, Surface* source, const Rect* sourceRect, Surface* target, const Rect* targetRect,
                 bool linear) {
  // Null stays null, which means the whole surface. Otherwise the edges go into a RECT of the
  // outer function, so the returned pointer stays valid during the call.
  const auto r = [](const Rect* rect, RECT& out) -> const RECT* {
    if (!rect) return nullptr;
    out = {rect->left, rect->top, rect->right, rect->bottom};
    return &out;
  };
  RECT from{}, to{};
  return Drawable(device) && source && target &&
         SUCCEEDED(D(device)->StretchRect(S(source), r(sourceRect, from), S(target), r(targetRect, to),
                                          linear ? D3DTEXF_LINEAR : D3DTEXF_NONE));
}

bool GetRenderTargetData(Device& device, Surface* renderTarget, Surface* systemSurface) {
  // Direct3D copies only from a target that is not multisampled into a system-memory surface of
  // the same size and format. A multisampled target must first be resolved with StretchRect.
  return Drawable(device) && renderTarget && systemSurface &&
         SUCCEEDED(D(device)->GetRenderTargetData(S(renderTarget), S(systemSurface)));
}

}  // namespace render
