// The model preview's renderer on a real Direct3D 9 device (wine's, on Xvfb and Mesa): the
// "Atmosphere silhouette" shader compiled by the real compiler, a box car (its four paint
// panels, a translucent pane) and a standing figure made through the mesh core, drawn,
// read back and checked - a clear background, straight colour on the model (a translucent
// pane keeps the colour it has when opaque), and the ink ring against the shader's
// arithmetic in C++ - and kept as pictures for people.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "render/RenderDevice.h"
#include "render/ShaderCompiler.h"
#include "tests/win/Pictures.h"
#include "trainer/preview/PreviewMesh.h"
#include "trainer/preview/PreviewRenderer.h"

namespace ModelPreviewWinTests {
namespace {

using preview::AddMesh, preview::BeginBuild, preview::Identity, preview::MeshMaterial, preview::MeshTriangle,
    preview::MeshView, preview::Scene, preview::Vec3, preview::kModulateMaterialColour;
using wintest::Channel;

constexpr uint32_t kSide = PreviewRenderer::kSide;

// Boxes and panes as a mesh view's storage: each one material.
struct Boxes {
  std::vector<Vec3> positions;
  std::vector<MeshTriangle> triangles;
  std::vector<MeshMaterial> materials;
  void Add(Vec3 c, Vec3 h, uint32_t argb) {
    const auto base = static_cast<uint16_t>(positions.size());
    for (int i = 0; i < 8; ++i) {
      positions.push_back({c.x + (i & 1 ? h.x : -h.x), c.y + (i & 2 ? h.y : -h.y), c.z + (i & 4 ? h.z : -h.z)});
    }
    const uint16_t faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                   {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    Faces(base, faces, 12, argb);
  }
  // A pane: one face, upright across x at c.y (a closed box would lay two layers of glass).
  void AddPane(Vec3 c, float halfWidth, float halfHeight, uint32_t argb) {
    const auto base = static_cast<uint16_t>(positions.size());
    for (int i = 0; i < 4; ++i) {
      positions.push_back({c.x + (i & 1 ? halfWidth : -halfWidth), c.y, c.z + (i & 2 ? halfHeight : -halfHeight)});
    }
    const uint16_t faces[2][3] = {{0, 1, 2}, {1, 3, 2}};
    Faces(base, faces, 2, argb);
  }
  // The faces' triangles from base on, in one material of the colour argb.
  void Faces(uint16_t base, const uint16_t (*faces)[3], size_t count, uint32_t argb) {
    const auto material = static_cast<uint16_t>(materials.size());
    for (size_t i = 0; i < count; ++i) {
      triangles.push_back({static_cast<uint16_t>(base + faces[i][0]), static_cast<uint16_t>(base + faces[i][1]),
                           static_cast<uint16_t>(base + faces[i][2]), material});
    }
    MeshMaterial m;
    m.handle = materials.size() + 1;
    m.alpha = static_cast<uint8_t>(argb >> 24), m.red = static_cast<uint8_t>(argb >> 16);
    m.green = static_cast<uint8_t>(argb >> 8), m.blue = static_cast<uint8_t>(argb);
    materials.push_back(m);
  }
  // The batches as the preview builds them, with the camera's centre and radius.
  void Build(Scene& scene, RenderParams& params, bool vehicle) {
    MeshView view;
    view.positions = positions.data();
    view.vertexCount = static_cast<uint32_t>(positions.size());
    view.triangles = triangles.data();
    view.triangleCount = static_cast<uint32_t>(triangles.size());
    view.materials = materials.data();
    view.materialCount = static_cast<uint32_t>(materials.size());
    view.frame = Identity();
    view.geometryFlags = kModulateMaterialColour;
    BeginBuild(scene);
    ASSERT_TRUE(AddMesh(scene, view, {vehicle, 1, false}, {}));
    ASSERT_TRUE(Bounds(scene, params.centre, params.radius));
  }
};

// A car: body panels in four colours, a cabin, a pane in front of it of glassAlpha.
Boxes Car(uint8_t glassAlpha) {
  Boxes car;
  car.Add({0, -1.1f, 0.5f}, {1.0f, 1.1f, 0.5f}, 0xFFC81E1E);
  car.Add({0, 1.1f, 0.5f}, {1.0f, 1.1f, 0.5f}, 0xFF1EC81E);
  car.Add({0, 0, 1.2f}, {0.8f, 1.0f, 0.2f}, 0xFF1E1EC8);
  car.Add({0, 0.2f, 1.05f}, {0.81f, 0.3f, 0.05f}, 0xFFC8C81E);
  // High above the rest, so that it stands against the clear background.
  car.AddPane({0, 1.6f, 2.0f}, 0.7f, 0.3f, static_cast<uint32_t>(glassAlpha) << 24 | 0x78A0C8);
  return car;
}

Boxes Figure() {
  Boxes figure;
  figure.Add({0, 0, 0.45f}, {0.15f, 0.1f, 0.45f}, 0xFF3050A0);  // legs
  figure.Add({0, 0, 1.25f}, {0.25f, 0.12f, 0.35f}, 0xFFC04030);  // body
  figure.Add({0, 0, 1.72f}, {0.1f, 0.1f, 0.12f}, 0xFFE0B090);   // head
  return figure;
}

class ModelPreviewOnWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RenderDevice::CreateOwn(device_, kSide, kSide)) << "no Direct3D 9 device: is a display there?";
    ASSERT_TRUE(ShaderCompiler::Available()) << "wine's d3dcompiler_47.dll";
  }
  void TearDown() override {
    PreviewRenderer::ReleaseDeviceObjects();
    RenderDevice::DestroyOwn(device_);
  }
  std::vector<uint32_t> Render(Boxes boxes, bool vehicle, const std::string& name) {
    Scene scene;
    RenderParams params{{0, 0, 0}, 1, vehicle ? 0.6f : 0.0f, vehicle ? 0.35f : 0.0f, 1.0f, 1.0f};
    boxes.Build(scene, params, vehicle);
    EXPECT_TRUE(PreviewRenderer::Render(device_, scene.batches.data(), scene.batchCount, params)) << name;
    const std::vector<uint32_t> pixels = wintest::ReadTarget(device_, PreviewRenderer::OutputTexture(), kSide, kSide);
    if (!pixels.empty()) {
      EXPECT_TRUE(wintest::SavePicture(name, kSide, kSide, pixels)) << name;
      std::printf("picture build/win64/pictures/%s.png\n", name.c_str());
    }
    return pixels;
  }
  render::Device device_;
};

// The compiler of the machine takes the shader as written, within ps_3_0, or says why not
// (Wine 8's has no tex2Dlod); the instructions the renderer falls back to assemble wherever,
// and the device takes what either gives.
TEST_F(ModelPreviewOnWindows, TheSilhouetteShaderIsMadeOrTheCompilerSaysWhyNot) {
  std::vector<uint8_t> code;
  std::string reason;
  if (ShaderCompiler::CompileQuietly(PreviewRenderer::kSilhouetteSource, "Atmosphere silhouette", "ps_3_0",
                                     ShaderCompiler::kOptimisationLevel3, code, reason)) {
    std::printf("the silhouette shader compiles\n");
    render::Com<render::PixelShader> compiled(render::CreatePixelShader(device_, code.data()));
    EXPECT_TRUE(compiled) << "the device takes the compiled shader";
  } else {
    std::printf("the silhouette shader does not compile: %s\n", reason.c_str());
    EXPECT_NE(reason.find("Atmosphere silhouette"), std::string::npos) << reason;
  }
  code.clear();
  ASSERT_TRUE(ShaderCompiler::AssembleQuietly(PreviewRenderer::kSilhouetteAssembly, "Atmosphere silhouette", code,
                                              reason))
      << reason;
  render::Com<render::PixelShader> assembled(render::CreatePixelShader(device_, code.data()));
  EXPECT_TRUE(assembled) << "the device takes the assembled shader";
}

struct Coverage {
  const std::vector<uint32_t>* pixels;
  // The model's pixels: lit, never pure black; the ink is black.
  static float Alpha(void* context, int x, int y) {
    const uint32_t p = (*static_cast<Coverage*>(context)->pixels)[static_cast<size_t>(y) * kSide + x];
    return (p & 0x00FFFFFF) != 0 ? static_cast<float>(p >> 24) / 255.0f : 0.0f;
  }
};

TEST_F(ModelPreviewOnWindows, TheCarAndTheFigureAreOutlinedInStraightColour) {
  const std::vector<uint32_t> car = Render(Car(110), true, "model-preview-car");
  ASSERT_EQ(car.size(), kSide * kSide);
  // Clear around the model.
  EXPECT_EQ(car[0] >> 24, 0u);
  EXPECT_EQ(car[kSide * kSide - 1] >> 24, 0u);
  // The opaque model is opaque and lit.
  const uint32_t middle = car[(kSide / 2) * kSide + kSide / 2];
  EXPECT_EQ(middle >> 24, 255u);
  EXPECT_GT(Channel(middle, 16) + Channel(middle, 8) + Channel(middle, 0), 60);

  // The ink against the shader's arithmetic, pixel by pixel off the model. The noise hashes
  // sines of large numbers, which no two machines round alike: the ink must lie between
  // what the narrowest and the widest breath give at its distance, and mostly match the
  // C++ breath exactly.
  Coverage coverage{&car};
  int compared = 0, bounded = 0, exact = 0, inked = 0;
  for (int y = 0; y < static_cast<int>(kSide); ++y) {
    for (int x = 0; x < static_cast<int>(kSide); ++x) {
      const uint32_t p = car[static_cast<size_t>(y) * kSide + x];
      if ((p & 0x00FFFFFF) != 0) continue;
      const float distance = PreviewRenderer::TapDistance(Coverage::Alpha, &coverage, x, y);
      const float actual = static_cast<float>(p >> 24) / 255.0f;
      ++compared;
      inked += actual > 0.5f;
      bounded += actual >= PreviewRenderer::Ink(distance, 0.0f) - 0.03f && actual <= PreviewRenderer::Ink(distance, 1.0f) + 0.03f;
      exact += std::fabs(actual - PreviewRenderer::InkAlpha(Coverage::Alpha, &coverage, x, y, 1.0f)) < 0.03f;
    }
  }
  EXPECT_GT(inked, 500);
  EXPECT_GT(bounded, compared * 995 / 1000) << bounded << " of " << compared;
  EXPECT_GT(exact, compared * 9 / 10) << exact << " of " << compared;

  // The pane shows the colour it has when opaque, at its own alpha.
  const std::vector<uint32_t> opaque = Render(Car(255), true, "model-preview-car-opaque-pane");
  ASSERT_EQ(opaque.size(), kSide * kSide);
  int panes = 0, matched = 0;
  for (size_t i = 0; i < car.size(); ++i) {
    const uint32_t a = car[i] >> 24;
    if (a < 90 || a > 130 || (opaque[i] >> 24) != 255) continue;  // the pane over nothing
    ++panes;
    matched += wintest::NearColour(car[i], opaque[i], 8) ? 1 : 0;
  }
  EXPECT_GT(panes, 50);
  EXPECT_GT(matched, panes * 9 / 10) << matched << " of " << panes;

  const std::vector<uint32_t> figure = Render(Figure(), false, "model-preview-figure");
  ASSERT_EQ(figure.size(), kSide * kSide);
  EXPECT_EQ(figure[(kSide / 2) * kSide + kSide / 2] >> 24, 255u);
  EXPECT_EQ(figure[0] >> 24, 0u);
}

}  // namespace
}  // namespace ModelPreviewWinTests
