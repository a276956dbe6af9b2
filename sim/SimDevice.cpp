/*
 * Builds a Direct3D 9 device in the simulated memory and plays the game's calls on it. Create
 * gives each table entry a simulated function, makes the recording renderer and stores the
 * device's address where the game looks for it. Present, EndScene and Reset then find their target
 * in the table and run it through SimGame::Invoke. The answers to Present and Reset depend on the
 * renderer's cooperative level, which Lose and AllowReset set. Until Create has run, these calls
 * do nothing.
 */
#include "sim/SimDevice.h"

#include "sim/SimGame.h"

namespace sim {
namespace {

constexpr uint32_t kOk = 0;                     // D3D_OK
constexpr uint32_t kInvalidCall = 0x8876086Cu;  // D3DERR_INVALIDCALL
constexpr uint32_t kDeviceLost = 0x88760868u;   // D3DERR_DEVICELOST

}  // namespace

void SimDevice::Create() {
  SimMemory& memory = game_.Memory();
  memory.Commit(Layout::D3d9Begin, Layout::D3d9Vtable - Layout::D3d9Begin, HostMem::PageExecuteRead);
  memory.Commit(Layout::D3d9Vtable, Layout::D3d9End - Layout::D3d9Vtable, HostMem::PageReadOnly);
  for (uint32_t index = 0; index < Layout::DeviceMethods; ++index) {
    // Routines lie 16 bytes apart and table words 4: entry 10 has its code at D3d9Code + 160 and
    // its word at D3d9Vtable + 40.
    const HostAddr method = Layout::D3d9Code + 16 * index;
    uint32_t entry = method;
    memory.Poke(Layout::D3d9Vtable + 4 * index, &entry, 4);
    if (index == HostAddress::DeviceVtablePresent) {
      game_.DefineFunction(
          method, CallConv::Stdcall,
          [this](const CallArgs&) {
            // Counted before the state is checked, so a Present that fails counts too. A device
            // waiting for its reset also answers as lost.
            ++presentCount_;
            const bool usable = render_->CooperativeLevel() == render::DeviceState::Usable;
            return CallResult::Word(usable ? kOk : kDeviceLost);
          },
          "IDirect3DDevice9::Present");
    } else if (index == HostAddress::DeviceVtableEndScene) {
      game_.DefineFunction(
          method, CallConv::Stdcall,
          [this](const CallArgs&) {
            ++endSceneCount_;
            return CallResult::Word(kOk);
          },
          "IDirect3DDevice9::EndScene");
    } else if (index == HostAddress::DeviceVtableReset) {
      game_.DefineFunction(
          method, CallConv::Stdcall,
          [this](const CallArgs& a) {
            ++resetCount_;
            // Another object on the same table (a test's stand-in for the radar's device) has
            // no recording device of the game's to reset.
            if (a.Addr(0) != device_) return CallResult::Word(kOk);
            // Only Lost is turned away here. A device that is still usable may be reset as well,
            // as on a resolution change.
            if (render_->CooperativeLevel() == render::DeviceState::Lost) return CallResult::Word(kDeviceLost);
            // Direct3D refuses while default-pool objects of the device live; the game
            // would then spin on a lost device for good.
            const uint32_t width = render_->BackBuffer()->desc.width;
            const uint32_t height = render_->BackBuffer()->desc.height;
            // The back buffer keeps its present size, as the call's presentation parameters are
            // not read.
            if (!render_->Reset(width, height)) {
              game_.Fault("the game's Reset failed: %s",
                          render_->Faults().empty() ? "refused" : render_->Faults().back().c_str());
              return CallResult::Word(kInvalidCall);
            }
            return CallResult::Word(kOk);
          },
          "IDirect3DDevice9::Reset");
    } else {
      game_.DefineFunction(
          method, CallConv::Stdcall,
          [this, index](const CallArgs&) {
            game_.Fault("device method %u called, which the simulated device does not play", index);
            return CallResult::Word(kInvalidCall);
          },
          "IDirect3DDevice9 method");
    }
  }
  // The screen size must already be in the game's memory, since the back buffer takes its size
  // from it.
  render_ = std::make_unique<SimRender>(game_.Peek32(HostAddress::ScreenWidth), game_.Peek32(HostAddress::ScreenHeight),
                                        true);
  device_ = game_.AllocHeap(0x40);
  game_.Poke32(device_, Layout::D3d9Vtable);
  game_.Poke32(HostAddress::D3DDevicePtr, device_);
}

// [SECTION] The device and its table

HostAddr SimDevice::Method(uint32_t index) {
  // Both the table's address and the entry are read anew on each call, so replacing either takes
  // effect at once.
  return device_ ? game_.Peek32(game_.Peek32(device_) + 4 * index) : 0;
}

// [SECTION] What the game does with it

void SimDevice::Present() {
  if (device_) {
    // Under stdcall the object goes first; the zeros are Present's two rectangles, window and
    // dirty region.
    game_.Invoke(Method(HostAddress::DeviceVtablePresent), CallConv::Stdcall, 0, {device_, 0, 0, 0, 0});
  }
}

void SimDevice::EndScene() {
  if (device_) game_.Invoke(Method(HostAddress::DeviceVtableEndScene), CallConv::Stdcall, 0, {device_});
}

void SimDevice::Lose() {
  if (render_) render_->SetCooperativeLevel(render::DeviceState::Lost);
}

void SimDevice::AllowReset() {
  if (render_) render_->SetCooperativeLevel(render::DeviceState::NeedsReset);
}

void SimDevice::Reset() {
  if (device_) game_.Invoke(Method(HostAddress::DeviceVtableReset), CallConv::Stdcall, 0, {device_, 0});
}

}  // namespace sim
