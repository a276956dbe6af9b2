// The flat handset lit by its shader on the recording device: the shader made once for the
// run (whichever profile compiles, or none with its line), the pass's states, samplers,
// constants and quad, every state put back, nothing drawn without a picture, and the live
// mirror's reference given back whichever way a pass ends.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "phone/kit/SpriteCache.h"
#include "phone/shell/Handset.h"
#include "phone/shell/HandsetLight.h"
#include "phone/shell/PhoneLightShader.h"
#include "phone/shell/RasterTexture.h"
#include "sim/SimRender.h"
#include "tests/native/phone/shell/HandsetFixtures.h"

namespace {

namespace Blend = render::Blend;
using render::RenderState;
using render::SamplerState;
using sim::SimRender;
using testsupport::LitGame;

PhoneHud::LightRecord Daylight() {
  return HandsetLight::Record(GameLight{{0.3f, -0.4f, 0.866f}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.35f, 0.35f, 0.38f}});
}

// Laid out as the XyzRhw | Tex1 format the pass draws with: four floats of position, then two of
// picture coordinates, 24 bytes in all. A field added or moved here would make Vertices misread
// the recorded bytes.
struct Vertex {
  float x, y, z, rhw, u, v;
};

// The count is rounded down to whole vertices, so the copy never reads past the recorded bytes: 96
// bytes give four vertices. Copying avoids reading floats straight out of a byte buffer.
std::vector<Vertex> Vertices(const sim::RecordedDraw& draw) {
  std::vector<Vertex> vertices(draw.vertices.size() / sizeof(Vertex));
  std::memcpy(vertices.data(), draw.vertices.data(), vertices.size() * sizeof(Vertex));
  return vertices;
}

// A state nobody has set reads as 0 as well, so an expected 0 only proves something where another
// value was set before.
uint32_t SamplerValue(const sim::RenderStateRecord& state, uint32_t sampler, SamplerState which) {
  const auto found = state.samplerStates.find({sampler, static_cast<uint32_t>(which)});
  return found == state.samplerStates.end() ? 0 : found->second;
}

uint32_t StateValue(const sim::RenderStateRecord& state, RenderState which) {
  const auto found = state.renderStates.find(static_cast<uint32_t>(which));
  return found == state.renderStates.end() ? 0 : found->second;
}

// Fresh game processes stay where what the 3D handset, the viewfinder and the shader compiler make
// on the game's device is kept for the run, past the device.
TEST(LitHandset, TheBodyPassDrawsOneQuadWithTheShaderAndPutsEveryStateBack) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    LitGame lit;
    // The game's own states, which the pass must leave as they were.
    render::SetRenderState(*lit.device, RenderState::ZEnable, 1);
    // Both values differ from what the pass needs (depth off, SrcAlpha), so a pass that failed to
    // set them, or to put them back, is caught below.
    render::SetRenderState(*lit.device, RenderState::SrcBlend, Blend::One);
    // A copy, not a reference: the recorder's state moves on with the pass, and this has to stay
    // as it was before it.
    const sim::RenderStateRecord before = lit.Recorder().State();
    const PhoneHud::LightRecord light = Daylight();
    ASSERT_TRUE(Handset::DrawLit(false, 1402, 205, 469.4f, 938.8f, light));

    ASSERT_EQ(lit.Recorder().Draws().size(), 1u);
    const sim::RecordedDraw& draw = lit.Recorder().Draws()[0];
    EXPECT_EQ(draw.primitive, render::Primitive::TriangleStrip);
    EXPECT_EQ(draw.count, 2u);
    // The state recorded with the draw itself. The device's current state would not do here, since
    // the pass has put it back by the time it returns.
    const sim::RenderStateRecord& s = draw.state;
    EXPECT_NE(s.pixelShader, nullptr);
    EXPECT_EQ(s.vertexShader, nullptr);
    // XyzRhw vertices are already in screen pixels, which is why there is no vertex shader and why
    // the corners below can be compared with the rectangle passed in.
    EXPECT_EQ(s.fvf, render::Fvf::XyzRhw | render::Fvf::Tex1);
    EXPECT_EQ(StateValue(s, RenderState::ZEnable), 0u);
    EXPECT_EQ(StateValue(s, RenderState::ZWriteEnable), 0u);
    EXPECT_EQ(StateValue(s, RenderState::CullMode), render::Cull::None);
    EXPECT_EQ(StateValue(s, RenderState::AlphaBlendEnable), 1u);
    EXPECT_EQ(StateValue(s, RenderState::SrcBlend), Blend::SrcAlpha);
    EXPECT_EQ(StateValue(s, RenderState::DestBlend), Blend::InvSrcAlpha);
    // Albedo, normals, material and the studio, which alone runs round the handset.
    const char* names[4] = {"body", "phone_normal", "phone_material", "phone_env"};
    for (uint32_t stage = 0; stage < 4; ++stage) {
      EXPECT_EQ(s.textures[stage], RasterTexture::Get(names[stage])) << names[stage];
      EXPECT_EQ(SamplerValue(s, stage, SamplerState::MinFilter), render::Filter::Linear);
      EXPECT_EQ(SamplerValue(s, stage, SamplerState::MipFilter), render::Filter::Linear);
      // The camera's heading shifts the studio sideways, by -0.25 for a quarter turn, so its U can
      // leave 0 to 1 and has to come round again. The other three pictures end at the handset's
      // edges.
      EXPECT_EQ(SamplerValue(s, stage, SamplerState::AddressU), stage == 3 ? render::Address::Wrap : render::Address::Clamp);
      EXPECT_EQ(SamplerValue(s, stage, SamplerState::AddressV), render::Address::Clamp);
    }
    // The light, the pass, the display's window, the rectangle and the eye.
    const float* c = s.pixelConstants.data();
    // The constants are registers of four floats, so c[4 * n + k] is component k of register n:
    // c[4 + 3] is the last of register 1, where the sun's elevation travels. The registers follow
    // the order named above, the light taking the first four.
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(c[i], light.direction[i]);
    EXPECT_FLOAT_EQ(c[4 + 3], light.sun[3]);
    EXPECT_FLOAT_EQ(c[8 + 1], light.ambient[1]);
    EXPECT_FLOAT_EQ(c[12 + 0], light.environment[0]);
    EXPECT_EQ(c[12 + 3], 0.0f) << "the studio, not the live view";
    EXPECT_EQ(c[16], 0.0f) << "the body pass";
    EXPECT_FLOAT_EQ(c[20 + 2], 0.9186f);
    EXPECT_FLOAT_EQ(c[24 + 0], 1402.0f);
    EXPECT_FLOAT_EQ(c[24 + 3], 938.8f);
    EXPECT_FLOAT_EQ(c[28 + 0], 960.0f);
    EXPECT_FLOAT_EQ(c[28 + 2], 1296.0f);
    // Its corners half a pixel up and left, the picture's corners on them.
    const std::vector<Vertex> v = Vertices(draw);
    ASSERT_EQ(v.size(), 4u);
    // Direct3D 9 has its pixel centres on whole coordinates, so a quad from 1402 would sample
    // between texels and blur; 1402 - 0.5 = 1401.5 lines them up. Both ends move, so the size
    // stays 469.4 by 938.8.
    EXPECT_FLOAT_EQ(v[0].x, 1401.5f);
    EXPECT_FLOAT_EQ(v[0].y, 204.5f);
    EXPECT_FLOAT_EQ(v[3].x, 1401.5f + 469.4f);
    EXPECT_FLOAT_EQ(v[3].y, 204.5f + 938.8f);
    // Strip order: top left, top right, bottom left, bottom right. Corners 1 and 2 are the ones
    // that would show a picture turned or mirrored.
    EXPECT_EQ(v[1].u, 1.0f);
    EXPECT_EQ(v[1].v, 0.0f);
    EXPECT_EQ(v[2].u, 0.0f);
    EXPECT_EQ(v[2].v, 1.0f);

    const sim::RenderStateRecord& after = lit.Recorder().State();
    EXPECT_EQ(after.renderStates, before.renderStates);
    EXPECT_EQ(after.samplerStates, before.samplerStates);
    EXPECT_EQ(after.textures, before.textures);
    EXPECT_EQ(after.pixelShader, nullptr);
    EXPECT_EQ(after.pixelConstants, before.pixelConstants);
    // A Direct3D 9 device cannot be reset while a state block is still held, so the pass has to
    // release its own before it returns.
    EXPECT_EQ(lit.Recorder().LiveDefaultPool(), 0) << "the state block is gone";
  });
}

TEST(LitHandset, TheDisplayPassAddsItsGlintAndDarkensWhatIsUnderneathByItsAlpha) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    LitGame lit;
    ASSERT_TRUE(Handset::DrawLit(true, 100, 50, 400, 800, Daylight()));
    const sim::RenderStateRecord& s = lit.Recorder().Draws().at(0).state;
    // The result is glint + underneath x alpha: a glint of 0.1 with alpha 0.8 over 0.5 gives 0.1 +
    // 0.4 = 0.5. Alpha 1 leaves what is underneath at full strength, 0 hides it.
    EXPECT_EQ(StateValue(s, RenderState::SrcBlend), Blend::One);
    EXPECT_EQ(StateValue(s, RenderState::DestBlend), Blend::SrcAlpha);
    // The same register that holds 0 for the body pass.
    EXPECT_EQ(s.pixelConstants[16], 1.0f);
  });
}

// The shader's story told once in the log, whatever the compiler makes of it; later draws
// neither compile again nor say it again.
struct ShaderStory {
  const char* name;
  render::CompilerFound found;
  const char* refusedProfile;  // nullptr: every profile compiles ("*": none does)
  // The shader compiles, but the device fails to create it. No further profile is tried then,
  // hence one compile in that story.
  bool deviceRefuses;
  // The whole log after the set-up, in order, so an extra or repeated line fails the story too.
  std::vector<std::string> lines;
  bool lit;
  // The profiles ps_2_0, ps_2_a and ps_2_b are tried in turn, then the assembly: 3 + 1 = 4 when
  // all three fail. A missing assembler adds nothing, which leaves 3.
  size_t compiles;  // compiles and assemblies asked for
  bool assembler = true;
};

constexpr const char* kNoTex2D = "phone-light:24:17: E5005: Function \"tex2D\" is not defined.";

TEST(LitHandset, TheShaderIsMadeOnceForTheRunWithTheFirstProfileThatCompiles) {
  const ShaderStory stories[] = {
      {"ps_2_0 compiles", render::CompilerFound::Ready, nullptr, false,
       {"render: shader compiler d3dcompiler_47.dll loaded, D3DCompile found",
        "phone: handset lighting shader ready (ps_2_0)"},
       true, 1},
      {"too long for ps_2_0", render::CompilerFound::Ready, "ps_2_0", false,
       {"render: shader compiler d3dcompiler_47.dll loaded, D3DCompile found",
        "phone: the lighting shader did not compile for ps_2_0: phone-light(90,5): error X5608: too many instructions",
        "phone: handset lighting shader ready (ps_2_a)"},
       true, 2},
      {"no profile compiles: assembled", render::CompilerFound::Ready, "*", false,
       {"render: shader compiler d3dcompiler_47.dll loaded, D3DCompile found",
        std::string("phone: the lighting shader did not compile for ps_2_0: ") + kNoTex2D,
        std::string("phone: the lighting shader did not compile for ps_2_a: ") + kNoTex2D,
        std::string("phone: the lighting shader did not compile for ps_2_b: ") + kNoTex2D,
        "phone: handset lighting shader ready (assembled ps_3_0)"},
       true, 4},
      {"no profile compiles and no assembler", render::CompilerFound::Ready, "*", false,
       {"render: shader compiler d3dcompiler_47.dll loaded, D3DCompile found",
        std::string("phone: the lighting shader did not compile for ps_2_0: ") + kNoTex2D,
        std::string("phone: the lighting shader did not compile for ps_2_a: ") + kNoTex2D,
        std::string("phone: the lighting shader did not compile for ps_2_b: ") + kNoTex2D,
        "phone: the lighting shader did not assemble: no assembler"},
       false, 3, false},
      {"no compiler", render::CompilerFound::NoLibrary, nullptr, false,
       {"render: no shader compiler (d3dcompiler_47.dll not found) - drawing without shaders",
        "phone: no shader compiler - the handset is lit plainly"},
       false, 0},
      {"the device refuses it", render::CompilerFound::Ready, nullptr, true,
       {"render: shader compiler d3dcompiler_47.dll loaded, D3DCompile found",
        "phone: the device would not take the lighting shader as ps_2_0"},
       false, 1},
  };
  for (const ShaderStory& story : stories) {
    // The shader, or the failure to make one, is kept for the run, so a second story in the same
    // process would only see the first one's outcome.
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([&story] {
      SimRender::SetCompiler(story.found);
      SimRender::SetAssembler(story.assembler);
      if (story.refusedProfile && std::string(story.refusedProfile) == "*") {
        // Only the first line of the compiler's message belongs in the log; the second is there to
        // show that it is cut off.
        SimRender::FailCompiles(std::string(kNoTex2D) + "\nmore of it");
      } else if (story.refusedProfile) {
        SimRender::FailCompilesFor(story.refusedProfile,
                                   "phone-light(90,5): error X5608: too many instructions\nmore of it");
      }
      LitGame lit;
      // The pictures are made before the draws for two reasons: their log lines can be counted as
      // set-up, and the creation that is made to fail below is then the shader's, not a texture's.
      for (const char* name : {"body", "phone_normal", "phone_material", "phone_env"}) RasterTexture::Get(name);
      const size_t copyLines = lit.Lines().size();
      lit.setupLines += copyLines;
      // Only one creation fails. If a later frame tried again it would succeed and be lit, so
      // three unlit frames show that the refusal is remembered.
      if (story.deviceRefuses) lit.Recorder().FailCreations(1);
      for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(Handset::DrawLit(false, 10, 10, 100, 200, Daylight()), story.lit) << story.name;
      }
      EXPECT_EQ(lit.Lines(), story.lines) << story.name;
      EXPECT_EQ(lit.Recorder().Draws().size(), story.lit ? 3u : 0u) << story.name;
      EXPECT_EQ(SimRender::CompiledSources().size(), story.compiles) << story.name;
      // Four requests single out the assembled story; its last one must be the assembly, after the
      // three profiles.
      if (story.lit && story.compiles == 4) {
        EXPECT_EQ(SimRender::CompiledSources().back(), "phone-light ps_3_0 assembly");
      }
    });
  }
}

TEST(LitHandset, WithoutOneOfItsPicturesNothingIsDrawnAndTheCallerDrawsThePlainBody) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    testsupport::CheckedGame checked;
    // A dictionary with the body alone.
    Txd::Dictionary dictionary;
    // The normals, the material and the studio are left out; the pass needs all four pictures.
    dictionary.textures = {testsupport::Flat("body", 4, 8, 0xFF303840)};
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(TxdWriter::Write(dictionary, bytes, error));
    testsupport::WriteFile(checked.dir / "phone.txd", std::string(bytes.begin(), bytes.end()));
    PhoneCanvas::SetTextureSlot(SpriteSlots::Load("ostrelle_phone", checked.dir / "phone.txd"));
    render::Device& device = GameDevice::Bind(checked.game.Device().Address());
    RenderDevice::Judge(device);
    // Forgets the calls made while setting up, so the loop below sees those of DrawLit alone.
    checked.game.Device().Render().ClearCalls();
    EXPECT_FALSE(Handset::DrawLit(false, 10, 10, 100, 200, Daylight()));
    for (const std::string& call : checked.game.Device().Render().CallNames()) {
      // The pictures have to be checked before the state is saved: a pass that gives up must not
      // have begun to touch the device.
      EXPECT_NE(call, "CreateStateBlock");
      EXPECT_NE(call, "DrawPrimitiveUP");
    }
  });
}

TEST(LitHandset, ALostDeviceTakesNoPass) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    LitGame lit;
    lit.Recorder().SetCooperativeLevel(render::DeviceState::Lost);
    // The device is judged again after the change, so that the pass meets it as lost.
    RenderDevice::Judge(*lit.device);
    EXPECT_FALSE(Handset::DrawLit(false, 10, 10, 100, 200, Daylight()));
    EXPECT_TRUE(lit.Recorder().Draws().empty());
  });
}

// The live mirror view: the game's texture learnt through its own binding routine on stage
// 7, which is emptied again, sampled clamped without mips, and its reference given back
// after the pass, or at once when the pass cannot be drawn.
TEST(LitHandset, TheLiveMirrorViewReplacesTheStudioAndItsReferenceIsGivenBack) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    LitGame lit({testsupport::Flat("live", 8, 8, 0xFF406080)});
    // The game's own handle for the texture, not a device texture: the pass has to find the
    // device's one behind it.
    const HostAddr live = SpriteCache::Get("live");
    ASSERT_TRUE(Handset::DrawLitMirroring(false, 10, 10, 100, 200, Daylight(), live));
    // Looked up in the simulated game's own table, so the expected texture does not come from the
    // code being tested.
    render::Texture* mirror = lit.game.Textures().DeviceTexture(live);
    ASSERT_NE(mirror, nullptr);
    const sim::RenderStateRecord& s = lit.Recorder().Draws().at(0).state;
    EXPECT_EQ(s.textures[3], mirror);
    EXPECT_EQ(SamplerValue(s, 3, SamplerState::MipFilter), render::Filter::None);
    EXPECT_EQ(SamplerValue(s, 3, SamplerState::AddressU), render::Address::Clamp);
    // This component tells the shader which picture stage 3 holds: 1 for the live view, 0 for the
    // studio.
    EXPECT_EQ(s.pixelConstants[12 + 3], 1.0f);
    // Read from the state at the draw, so the stage was emptied before drawing and not merely when
    // the states were put back.
    EXPECT_EQ(s.textures[7], nullptr) << "the borrowed stage is empty again";
    // Asking a Direct3D 9 device for a bound texture adds a reference. Left unreleased it would
    // make this 2, and one more with each frame drawn.
    EXPECT_EQ(mirror->references, 1) << "the game's own reference alone";

    // A pass that cannot be drawn (the device lost) gives the reference back as well.
    lit.Recorder().SetCooperativeLevel(render::DeviceState::Lost);
    RenderDevice::Judge(*lit.device);
    EXPECT_FALSE(Handset::DrawLitMirroring(false, 10, 10, 100, 200, Daylight(), live));
    // The early way out needs its own release, since the code after a finished draw is not
    // reached; a leak here would leave 2.
    EXPECT_EQ(mirror->references, 1);
    EXPECT_TRUE(lit.Recorder().Faults().empty());
    EXPECT_TRUE(lit.game.Faults().empty());
  });
}

}  // namespace
