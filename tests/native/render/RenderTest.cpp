// The drawing seam against the recording device: objects released exactly once, default-pool
// objects dropped before every reset, the one judgement of a lost device and the draws that
// skip while it holds, locks trusted only after checking, state blocks, and the shader
// compiler loaded once at run time.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "render/DefaultPool.h"
#include "render/GameDevice.h"
#include "render/PixelLock.h"
#include "render/RenderDevice.h"
#include "render/ShaderCompiler.h"
#include "render/StateBlockGuard.h"
#include "sim/SimGame.h"
#include "sim/SimRender.h"
#include "tests/native/GameFixtures.h"
#include "tests/native/TestSupport.h"

namespace RenderTests {
namespace {

using render::Com, render::Device, render::DeviceState, render::Format, render::PixelShader, render::Pool,
    render::PoolHeld, render::Primitive, render::RenderState, render::SamplerState, render::StageState, render::Surface,
    render::Texture;
namespace ClearFlag = render::ClearFlag;
namespace Filter = render::Filter;
namespace LockFlag = render::LockFlag;
namespace StageOp = render::StageOp;
namespace Usage = render::Usage;

using sim::SimRender;

// Matches whole names, so "Clear" does not match a longer name that contains it.
bool RenderHas(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// A device of our own, destroyed at the end; the test asserts on its recording device.
struct OwnDevice {
  Device device;
  // Tests declare this first, so that the objects they make on the device, declared later, are
  // released before it is destroyed.
  OwnDevice() { EXPECT_TRUE(RenderDevice::CreateOwn(device, 64, 64)); }
  ~OwnDevice() { RenderDevice::DestroyOwn(device); }
  SimRender& Recorder() { return SimRender::Of(device); }
};

// Direct3D takes render targets in the default pool alone, which is what makes this texture one
// that a reset must not find alive. The caller owns the returned reference and has to adopt or
// release it.
Texture* NewTarget(Device& device) {
  return render::CreateTexture(device, 64, 64, 1, Usage::RenderTarget, Format::A8R8G8B8, Pool::Default);
}

// [SECTION] One owner, one release

TEST(RenderObjects, EachReferenceIsReleasedExactlyOnce) {
  OwnDevice own;
  {
    Com<Texture> texture(render::CreateTexture(own.device, 8, 8, 0, Usage::None, Format::A8R8G8B8, Pool::Managed));
    ASSERT_TRUE(texture);
    EXPECT_EQ(render::LevelCount(texture.Get()), 4u) << "a full chain: 8, 4, 2, 1";
    // This raises the count on the texture, so the level and the texture are two references to one
    // object, as the live count of 1 below shows.
    Com<Surface> level(render::SurfaceLevel(texture.Get(), 2));  // a reference of its own
    // The move hands the reference on without adding one. If it left the old holder filled, the
    // end of the scope would release once too often and the recorder would note a fault.
    Com<Texture> moved = std::move(texture);
    EXPECT_FALSE(texture);
    EXPECT_EQ(own.Recorder().LiveObjects(), 1);
  }
  EXPECT_EQ(own.Recorder().LiveObjects(), 0);
  EXPECT_TRUE(own.Recorder().Faults().empty());
}

// The many checks that Faults() is empty are worth something because a second release is recorded,
// as shown here, instead of passing unseen.
TEST(RenderObjects, TheRecordingDeviceCatchesASecondRelease) {
  OwnDevice own;
  Texture* texture = render::CreateTexture(own.device, 4, 4, 1, Usage::None, Format::A8R8G8B8, Pool::Managed);
  render::Release(texture);
  render::Release(texture);
  ASSERT_EQ(own.Recorder().Faults().size(), 1u);
  EXPECT_EQ(own.Recorder().Faults()[0], "a texture released once more than it was referenced");
}

// [SECTION] The default pool and resets

TEST(DefaultPoolObjects, AResetOfOurOwnDropsThemFirstAndTheyAreMadeAgainLater) {
  OwnDevice own;
  PoolHeld<Texture> target;
  PoolHeld<Surface> depth;
  Com<Texture> managed(render::CreateTexture(own.device, 16, 16, 1, Usage::None, Format::A8R8G8B8, Pool::Managed));
  target.Adopt(own.device, NewTarget(own.device));
  depth.Adopt(own.device, render::CreateDepthStencil(own.device, 64, 64, Format::D24S8, 0, 0, true));
  ASSERT_TRUE(target && depth && managed);
  // The managed texture is not counted, since it need not be dropped for a reset.
  EXPECT_EQ(DefaultPool::Count(own.device), 2u);

  // ResetOwn first empties the holders on the device's list and then resets. In the other order
  // the reset would be refused, as the next test shows.
  ASSERT_TRUE(RenderDevice::ResetOwn(own.device, 32, 32));
  EXPECT_FALSE(target);
  EXPECT_FALSE(depth);
  EXPECT_TRUE(managed) << "the managed pool survives resets";
  EXPECT_EQ(own.Recorder().LiveDefaultPool(), 0);
  EXPECT_EQ(own.Recorder().Resets(), 1);
  EXPECT_TRUE(own.Recorder().Faults().empty());
  EXPECT_EQ(own.Recorder().BackBuffer()->desc.width, 32u);

  // The emptied holder is used again as it is; adopting puts it back on the list, so the next
  // reset will drop it too.
  target.Adopt(own.device, NewTarget(own.device));
  EXPECT_TRUE(target) << "made again on demand";
  EXPECT_EQ(DefaultPool::Count(own.device), 1u);
}

// What the wrapper saves us from: Direct3D refuses the reset, and the device stays lost.
TEST(DefaultPoolObjects, AResetWithThemAliveIsRefused) {
  OwnDevice own;
  PoolHeld<Texture> target;
  target.Adopt(own.device, NewTarget(own.device));
  // Calls the seam's reset directly and so goes round the step that drops the objects. The one
  // target still alive is enough for the refusal.
  EXPECT_FALSE(render::ResetOwnDevice(own.device, 32, 32));
  ASSERT_EQ(own.Recorder().Faults().size(), 1u);
  EXPECT_EQ(own.Recorder().Faults()[0], "Reset with 1 default-pool objects or state blocks alive");
  EXPECT_FALSE(RenderDevice::Judge(own.device));
}

TEST(DefaultPoolObjects, HoldersLeaveTheListWhenTheyGoOrTakeAnother) {
  OwnDevice own;
  PoolHeld<Texture> kept;
  kept.Adopt(own.device, NewTarget(own.device));
  {
    PoolHeld<Surface> passing;
    // Going out of scope must take the holder off the list as well as release its object; a holder
    // left on it would be a dangling entry at the next reset.
    passing.Adopt(own.device, render::CreateRenderTarget(own.device, 8, 8, Format::A8R8G8B8, 0, 0, false));
    EXPECT_EQ(DefaultPool::Count(own.device), 2u);
  }
  EXPECT_EQ(DefaultPool::Count(own.device), 1u);
  kept.Adopt(own.device, NewTarget(own.device));  // the first one is released, not leaked
  EXPECT_EQ(DefaultPool::Count(own.device), 1u);
  EXPECT_EQ(own.Recorder().LiveObjects(), 1);
  // Adopting null is the way to empty a holder: the object is released and the list entry goes
  // with it.
  kept.Adopt(own.device, nullptr);
  EXPECT_EQ(DefaultPool::Count(own.device), 0u);
  EXPECT_EQ(own.Recorder().LiveObjects(), 0);
  EXPECT_TRUE(own.Recorder().Faults().empty());
}

TEST(DefaultPoolObjects, AFailedResetLeavesTheDeviceLost) {
  OwnDevice own;
  // Fails a single reset, so the second ResetOwn below succeeds. That alone makes the device
  // usable: no Judge is called before the last Clear.
  own.Recorder().FailNextReset();
  EXPECT_FALSE(RenderDevice::ResetOwn(own.device, 32, 32));
  EXPECT_FALSE(RenderDevice::CanDraw(own.device));
  EXPECT_FALSE(render::Clear(own.device, ClearFlag::Target, 0, 1.0f, 0));
  EXPECT_TRUE(RenderDevice::ResetOwn(own.device, 32, 32));
  EXPECT_TRUE(render::Clear(own.device, ClearFlag::Target, 0, 1.0f, 0));
}

// [SECTION] Lost devices

// While the one judgement finds the device lost, every draw and copy returns false without
// reaching the device; once it is usable again they do.
TEST(LostDevice, EveryDrawPathSkipsUntilTheDeviceIsUsableAgain) {
  struct Draw {
    const char* name;
    // Must be spelled as the recorder spells it. A wrong name would pass the check that the call
    // is absent, but then fail the one that it is present once the device is usable.
    const char* call;  // what the device records when the draw reaches it
    std::function<bool(Device&, Surface*, Surface*)> run;
  };
  // Four vertices of five floats, hence the stride of 4 * 5 = 20 bytes. It must outlive the table,
  // as one of the rows keeps a reference to it.
  const float quad[4][5] = {};
  const Draw draws[] = {
      {"clear", "Clear", [](Device& d, Surface*, Surface*) { return render::Clear(d, ClearFlag::Target, 0, 1, 0); }},
      {"begin scene", "BeginScene", [](Device& d, Surface*, Surface*) { return render::BeginScene(d); }},
      {"draw from memory", "DrawPrimitiveUP",
       [&quad](Device& d, Surface*, Surface*) { return render::DrawUp(d, Primitive::TriangleStrip, 2, quad, 20); }},
      {"stretch", "StretchRect",
       [](Device& d, Surface* a, Surface* b) { return render::StretchRect(d, a, nullptr, b, nullptr, false); }},
      {"read back", "GetRenderTargetData",
       [](Device& d, Surface* a, Surface*) {
         // Has the 8 x 8 size and the format of the target, because the read back demands a match;
         // otherwise it would fail on the usable device too.
         Com<Surface> copy(render::CreateOffscreenPlain(d, 8, 8, Format::A8R8G8B8, Pool::SystemMem));
         return render::GetRenderTargetData(d, a, copy.Get());
       }},
      {"state block", "CreateStateBlock",
       [](Device& d, Surface*, Surface*) {
         StateBlockGuard guard(d);
         return guard.Captured();
       }},
  };
  // Both states count as not drawable: a device that could be reset refuses just as one that is
  // still lost.
  for (DeviceState lost : {DeviceState::Lost, DeviceState::NeedsReset}) {
    for (const Draw& draw : draws) {
      // A device for each row and state, so that no row inherits a flag or a recorded call from
      // the one before.
      OwnDevice own;
      PoolHeld<Surface> a, b;
      a.Adopt(own.device, render::CreateRenderTarget(own.device, 8, 8, Format::A8R8G8B8, 0, 0, false));
      b.Adopt(own.device, render::CreateRenderTarget(own.device, 8, 8, Format::A8R8G8B8, 0, 0, false));
      own.Recorder().SetCooperativeLevel(lost);
      // The judgement is what takes note of the new state. Setting the cooperative level alone
      // does not stop the calls at our side, which is the case of the next test.
      EXPECT_FALSE(RenderDevice::Judge(own.device)) << draw.name;
      // Clears what the set-up recorded, so a name found afterwards comes from the draw under
      // test.
      own.Recorder().ClearCalls();
      EXPECT_FALSE(draw.run(own.device, a.Get(), b.Get())) << draw.name;
      EXPECT_FALSE(RenderHas(own.Recorder().CallNames(), draw.call)) << draw.name << ": reached the lost device";

      own.Recorder().SetCooperativeLevel(DeviceState::Usable);
      EXPECT_TRUE(RenderDevice::Judge(own.device)) << draw.name;
      EXPECT_TRUE(draw.run(own.device, a.Get(), b.Get())) << draw.name;
      EXPECT_TRUE(RenderHas(own.Recorder().CallNames(), draw.call)) << draw.name;
    }
  }
}

// A device lost since the last judgement refuses by itself, as Direct3D does, and nothing
// is drawn.
TEST(LostDevice, ADeviceLostBetweenJudgementsStillRefuses) {
  // The last judgement said usable and is not repeated, so the skip on our side does not apply
  // here. The false has to come from the device's own answer, and callers must check it even after
  // a good judgement.
  OwnDevice own;
  ASSERT_TRUE(RenderDevice::Judge(own.device));
  own.Recorder().SetCooperativeLevel(DeviceState::Lost);
  const float quad[4][5] = {};
  EXPECT_FALSE(render::DrawUp(own.device, Primitive::TriangleStrip, 2, quad, 20));
  EXPECT_TRUE(own.Recorder().Draws().empty());
}

// [SECTION] Checked locks

TEST(PixelLocks, RowsAreTrustedOnlyAfterThePitchAndTheFormatAreChecked) {
  struct Case {
    const char* name;
    std::function<void(SimRender&)> arrange;
    Format asked;
    bool trusted;
  };
  const Case cases[] = {
      {"a plain lock", [](SimRender&) {}, Format::A8R8G8B8, true},
      {"a pitch narrower than a row", [](SimRender& r) { r.NarrowNextLock(); }, Format::A8R8G8B8, false},
      {"a level of another format than asked", [](SimRender&) {}, Format::A32B32G32R32F, false},
      {"a level that says it is of another format",
       [](SimRender& r) { r.MisreportNextFormat(Format::X8R8G8B8); }, Format::A8R8G8B8, false},
      {"a lock that fails", [](SimRender& r) { r.FailLocks(); }, Format::A8R8G8B8, false},
  };
  for (const Case& c : cases) {
    OwnDevice own;
    Com<Texture> texture(render::CreateTexture(own.device, 5, 3, 1, Usage::None, Format::A8R8G8B8, Pool::Managed));
    // Arranged after the texture is made, so that the fault meets the lock under test and not the
    // creation.
    c.arrange(own.Recorder());
    // 5 x 3 = 15 pixels of a marker value, so that a refused copy can be told from one that wrote
    // something.
    std::vector<uint32_t> out(15, 0xDEADBEEF);
    {
      // The inner scope ends this lock before the second one is taken. That includes locks the
      // device granted and our checks then refused, which have to be given back as well.
      PixelLock lock;
      EXPECT_EQ(lock.Level(texture.Get(), 0, c.asked, LockFlag::ReadOnly), c.trusted) << c.name;
      EXPECT_EQ(lock.CopyOut(out.data(), 5 * 4), c.trusted) << c.name;
      // A refused lock hands out no pointer, so a caller that missed the false cannot write
      // through it into rows of unknown size.
      EXPECT_EQ(lock.Row(0) != nullptr, c.trusted) << c.name;
    }
    if (!c.trusted) {
      EXPECT_EQ(out[0], 0xDEADBEEFu) << c.name << ": nothing copied";
    }
    // Whatever happened, the level is unlocked again: a second lock works.
    PixelLock again;
    // The faults arranged above hit one lock each, so this one meets a normal device. It fails if
    // the first lock was left open.
    EXPECT_TRUE(again.Level(texture.Get(), 0, Format::A8R8G8B8, LockFlag::None)) << c.name;
    EXPECT_TRUE(own.Recorder().Faults().empty()) << c.name;
  }
}

// The device pads its rows; copies honour the pitch and never touch the padding.
TEST(PixelLocks, CopiesFollowThePitch) {
  OwnDevice own;
  Com<Surface> surface(render::CreateOffscreenPlain(own.device, 3, 2, Format::A8R8G8B8, Pool::SystemMem));
  const uint32_t in[6] = {1, 2, 3, 4, 5, 6};
  {
    PixelLock lock;
    ASSERT_TRUE(lock.Whole(surface.Get(), Format::A8R8G8B8, LockFlag::None));
    EXPECT_EQ(lock.RowBytes(), 12u);
    // Rows are 3 * 4 = 12 bytes, so a source pitch of 8 would make the rows overlap. The refusal
    // leaves the lock open, and the correct copy follows on the same one.
    EXPECT_FALSE(lock.CopyIn(in, 8)) << "a source pitch shorter than a row";
    ASSERT_TRUE(lock.CopyIn(in, 12));
  }
  EXPECT_EQ(SimRender::Pixels(surface.Get()), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_GT(surface.Get()->pitch, 12u);
  // Byte 12 is the first past row one. Had the six pixels been written in one run, the 4 that
  // begins row two would lie here.
  EXPECT_EQ(surface.Get()->pixels[12], 0) << "the padding after the first row";
}

// [SECTION] Reading back

TEST(ReadBack, StretchAndGetRenderTargetDataMoveRealPixels) {
  OwnDevice own;
  PoolHeld<Surface> target;
  target.Adopt(own.device, render::CreateRenderTarget(own.device, 2, 2, Format::A8R8G8B8, 0, 0, false));
  PoolHeld<Texture> copy;
  copy.Adopt(own.device, render::CreateTexture(own.device, 4, 4, 1, Usage::RenderTarget, Format::A8R8G8B8,
                                               Pool::Default));
  SimRender::SetPixels(target.Get(), {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004});
  Com<Surface> level(render::SurfaceLevel(copy.Get(), 0));
  // From 2 x 2 to 4 x 4 without a filter, so each source pixel becomes a block of 2 x 2 with its
  // exact value: the first row reads 1, 1, 2, 2 and the second repeats it. A filter would blend
  // the colours.
  ASSERT_TRUE(render::StretchRect(own.device, target.Get(), nullptr, level.Get(), nullptr, false));
  Com<Surface> system(render::CreateOffscreenPlain(own.device, 4, 4, Format::A8R8G8B8, Pool::SystemMem));
  // Direct3D reads a render target back into a system memory surface of the same size and format;
  // the 2 x 2 surface below shows the refusal.
  ASSERT_TRUE(render::GetRenderTargetData(own.device, level.Get(), system.Get()));
  EXPECT_EQ(SimRender::Pixels(system.Get()),
            (std::vector<uint32_t>{0xFF000001, 0xFF000001, 0xFF000002, 0xFF000002, 0xFF000001, 0xFF000001, 0xFF000002,
                                   0xFF000002, 0xFF000003, 0xFF000003, 0xFF000004, 0xFF000004, 0xFF000003, 0xFF000003,
                                   0xFF000004, 0xFF000004}));
  Com<Surface> small(render::CreateOffscreenPlain(own.device, 2, 2, Format::A8R8G8B8, Pool::SystemMem));
  EXPECT_FALSE(render::GetRenderTargetData(own.device, level.Get(), small.Get())) << "sizes must match";
}

// [SECTION] State blocks

TEST(StateBlocks, EveryCapturedStateComesBackAndTheBlockIsReleased) {
  OwnDevice own;
  Device& d = own.device;
  // Values are set by hand before the capture, so that what comes back can be told from what the
  // guard's scope sets.
  render::SetRenderState(d, RenderState::AlphaBlendEnable, 0);
  render::SetRenderState(d, RenderState::ScissorTestEnable, 0);
  render::SetSamplerState(d, 0, SamplerState::MinFilter, Filter::Point);
  render::SetStageState(d, 1, StageState::ColorOp, StageOp::Modulate);
  render::SetScissor(d, {1, 2, 3, 4});
  const float before[4] = {1, 2, 3, 4};
  render::SetPixelConstants(d, 7, before, 1);
  // A copy, not a reference: the recorder's state changes during the scope, and a reference would
  // compare the state with itself.
  const sim::RenderStateRecord saved = own.Recorder().State();
  PoolHeld<Surface> other;
  other.Adopt(d, render::CreateRenderTarget(d, 8, 8, Format::A8R8G8B8, 0, 0, false));
  {
    // A Direct3D state block does not hold render targets, so this mode has the guard keep them
    // besides the block. It also means extra references, which have to be released at the end.
    StateBlockGuard guard(d, StateBlockGuard::Keep::StatesAndTargets);
    ASSERT_TRUE(guard.Captured());
    render::SetRenderState(d, RenderState::AlphaBlendEnable, 1);
    render::SetRenderState(d, RenderState::ScissorTestEnable, 1);
    render::SetSamplerState(d, 0, SamplerState::MinFilter, Filter::Linear);
    render::SetStageState(d, 1, StageState::ColorOp, StageOp::Disable);
    render::SetScissor(d, {0, 0, 8, 8});
    const float during[4] = {};
    render::SetPixelConstants(d, 7, during, 1);
    // Setting a target also sets the viewport to its size, here 8 x 8. The width of 64 checked
    // below therefore shows that the viewport comes back too, and not just the target.
    render::SetRenderTarget(d, 0, other.Get());
  }
  const sim::RenderStateRecord& now = own.Recorder().State();
  EXPECT_EQ(now.renderStates, saved.renderStates);
  EXPECT_EQ(now.samplerStates, saved.samplerStates);
  EXPECT_EQ(now.stageStates, saved.stageStates);
  EXPECT_EQ(now.pixelConstants, saved.pixelConstants);
  // The rectangle is left, top, right, bottom, so the saved {1, 2, 3, 4} has 3 on the right.
  EXPECT_EQ(now.scissor.right, 3);
  EXPECT_EQ(own.Recorder().Target(0), own.Recorder().BackBuffer());
  EXPECT_EQ(now.viewport.width, 64u);
  // Our own target goes first, so that anything still counted on the next line would be something
  // the guard kept.
  other.Reset();
  EXPECT_EQ(own.Recorder().LiveObjects(), 0) << "the block and the kept targets were released";
  EXPECT_TRUE(own.Recorder().Faults().empty());
}

// The destructor must cope with a capture that failed: there is nothing to put back, and applying
// a missing block would be a call on null. Callers are to ask Captured() before they change any
// state.
TEST(StateBlocks, NoBlockMeansNothingIsDrawnOrApplied) {
  OwnDevice own;
  own.Recorder().FailCreations();
  {
    StateBlockGuard guard(own.device);
    EXPECT_FALSE(guard.Captured());
  }
  EXPECT_FALSE(RenderHas(own.Recorder().CallNames(), "StateBlock::Apply"));
}

// [SECTION] The game's device

// The game's device is handed over at its hooks; what is made on it is dropped at the lost
// step, so the game's own Reset finds nothing of ours alive.
TEST(GameDeviceWrapper, TheLostStepDropsOurObjectsBeforeTheGamesReset) {
  sim::SimGame game;
  // Bind returns a reference to a record that outlives the test, which is why the tests end by
  // binding 0.
  Device& device = GameDevice::Bind(game.Device().Address());
  ASSERT_EQ(device.native, game.Device().Render().Native());
  // A newly bound device counts as not drawable until it has been judged once.
  EXPECT_FALSE(RenderDevice::CanDraw(device)) << "not before the frame's judgement";
  ASSERT_TRUE(RenderDevice::Judge(device));
  PoolHeld<Texture> snapshot;
  snapshot.Adopt(device, NewTarget(device));
  ASSERT_TRUE(snapshot);

  // The game resets the device by itself and not through ResetOwn, so this hook is the last moment
  // at which our objects can go.
  GameDevice::OnLost(game.Device().Address());
  EXPECT_FALSE(snapshot);
  EXPECT_TRUE(game.Device().Render().Reset(1280, 720));
  // Opens the device for drawing again without a further judgement.
  GameDevice::OnRestored(game.Device().Address());
  EXPECT_TRUE(RenderDevice::CanDraw(device));
  EXPECT_TRUE(game.Device().Render().Faults().empty());
  GameDevice::Bind(0);
}

TEST(GameDeviceWrapper, ADifferentDeviceDropsWhatWasMadeOnTheOld) {
  sim::SimGame game;
  Device& device = GameDevice::Bind(game.Device().Address());
  RenderDevice::Judge(device);
  PoolHeld<Texture> target;
  target.Adopt(device, NewTarget(device));
  // Binding 0 ends the old device's binding, and the holder is emptied while that device still
  // exists to release the object to. The reference stays valid and now shows a null device.
  GameDevice::Bind(0);
  EXPECT_FALSE(target);
  EXPECT_EQ(device.native, nullptr);
}

// The game's device belongs to the game's thread: a call from another is caught.
TEST(GameDeviceWrapper, UseFromAnotherThreadIsAFault) {
  sim::SimGame game;
  Device& device = GameDevice::Bind(game.Device().Address());
  // Joined at once, so the fault is recorded before it is read and no two threads use the recorder
  // together. The 7 in the message is Direct3D's number for ZEnable.
  std::thread([&device] { render::SetRenderState(device, RenderState::ZEnable, 0); }).join();
  ASSERT_EQ(game.Device().Render().Faults().size(), 1u);
  EXPECT_EQ(game.Device().Render().Faults()[0], "\"SetRenderState(7, 0)\" came from another thread than the device's");
  GameDevice::Bind(0);
}

// [SECTION] The shader compiler

const char* const kShader = "float4 main() : COLOR0 { return 1; }";

struct CompilerCase {
  const char* name;
  render::CompilerFound found;
  // Empty means that the text compiles.
  std::string failure;              // the compiler's message when it refuses
  bool deviceRefuses;
  std::string line;                 // the one log line of the whole story
  bool shader;
};

// Fresh game processes stay where what the 3D handset, the viewfinder and the shader compiler make
// on the game's device is kept for the run, past the device.
TEST(ShaderCompilerAtRunTime, OneLoadOneLineAndANullShaderOnEveryFailure) {
  const CompilerCase cases[] = {
      {"a compiler", render::CompilerFound::Ready, "", false,
       "render: shader compiler d3dcompiler_47.dll loaded, D3DCompile found", true},
      {"no library", render::CompilerFound::NoLibrary, "", false,
       "render: no shader compiler (d3dcompiler_47.dll not found) - drawing without shaders", false},
      {"a library without D3DCompile", render::CompilerFound::NoFunction, "", false,
       "render: d3dcompiler_47.dll has no D3DCompile - drawing without shaders", false},
      {"a text it refuses", render::CompilerFound::Ready, "light(3,1): error X3004: undeclared identifier\nmore", false,
       "render: shader \"light\" did not compile for ps_3_0: light(3,1): error X3004: undeclared identifier", false},
      {"a device that refuses the code", render::CompilerFound::Ready, "", true,
       "render: the device would not take shader \"light\" as ps_3_0", false},
  };
  for (const CompilerCase& c : cases) {
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([&c] {
      testsupport::CheckedGame checked;
      // Set before the first request, because the compiler is looked for once in a process and the
      // answer is kept.
      SimRender::SetCompiler(c.found);
      SimRender::FailCompiles(c.failure);
      OwnDevice own;
      // Three refusals, one for each of the three requests below; with fewer, a later frame would
      // get its shader.
      if (c.deviceRefuses) own.Recorder().FailCreations(3);
      // Three frames' worth of asking: the library is looked for once, whatever the answer.
      for (int frame = 0; frame < 3; ++frame) {
        Com<PixelShader> shader(ShaderCompiler::CreatePixel(own.device, kShader, "light", "ps_3_0", 0));
        EXPECT_EQ(static_cast<bool>(shader), c.shader) << c.name;
      }
      // The outcome is remembered whether it was good or bad, so a missing library is not searched
      // for again in each frame.
      EXPECT_EQ(SimRender::CompilerLoads(), 1) << c.name;
      std::vector<std::string> lines = checked.Lines();
      if (c.found != render::CompilerFound::Ready) {
        // Without a compiler the one line covers all later requests, and no shader is named in the
        // log.
        EXPECT_EQ(lines, std::vector<std::string>{c.line}) << c.name;
      } else if (c.shader) {
        EXPECT_EQ(lines, std::vector<std::string>{c.line}) << c.name;
      } else {
        // One line for the load and three for the requests: a failed shader is not remembered
        // here, so each request tries and reports again. The compiler's message is cut at its
        // first line break, so "more" does not appear in the log.
        ASSERT_EQ(lines.size(), 4u) << c.name << ": the loading line, then one line per failed frame";
        EXPECT_EQ(lines[1], c.line) << c.name;
      }
    });
  }
}

TEST(ShaderCompilerAtRunTime, AnyThreadMayAskFirst) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    SimRender::SetCompiler(render::CompilerFound::Ready);
    std::vector<std::thread> threads;
    // Four threads race to be the first to ask. All must get the finished answer, not one still in
    // the making, and the library must be loaded once between them. No device is needed for the
    // question.
    for (int i = 0; i < 4; ++i) threads.emplace_back([] { EXPECT_TRUE(ShaderCompiler::Available()); });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(SimRender::CompilerLoads(), 1);
  });
}

}  // namespace
}  // namespace RenderTests
