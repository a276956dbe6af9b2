// The model preview's per-frame work for a large ped (10,000 vertices, 64 bones, four
// materials): the mesh core's rebuild after an animation step (bone matrices, skinning,
// batches, the turn into the bone basis) must stay under 1 ms and allocate nothing once
// warm; the renderer's submission of those batches to the recording device under 0.5 ms.
// The rebuild's last scene must be the one its last step makes (built once more to compare),
// and every submission must have been taken.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "benchmarks/AllocationCounter.h"
#include "benchmarks/Goals.h"
#include "render/Render.h"
#include "sim/SimRender.h"
#include "trainer/preview/PreviewMesh.h"
#include "trainer/preview/PreviewRenderer.h"

namespace ModelPreviewBenchmarks {
namespace {

using preview::AddMesh, preview::Basis, preview::BasisFromBones, preview::BeginBuild, preview::Identity,
    preview::MakeBoneMatrices, preview::MeshMaterial, preview::MeshTriangle, preview::MeshView, preview::PreviewVertex,
    preview::RwMatrix, preview::Scene, preview::Vec3;

constexpr uint32_t kGrid = 100;  // 100 x 100 vertices
constexpr uint32_t kBones = 64;

// A cylinder-like sheet of vertices, each weighted to two neighbouring bones.
struct BigPed {
  std::vector<Vec3> positions, normals;
  std::vector<float> uvs, weights;
  std::vector<uint32_t> boneIndices;
  std::vector<MeshTriangle> triangles;
  std::vector<MeshMaterial> materials;
  std::vector<RwMatrix> skinToBone, hierarchy, bones;
  std::vector<int32_t> ids, matrixIndices;

  BigPed() {
    for (uint32_t y = 0; y < kGrid; ++y) {
      for (uint32_t x = 0; x < kGrid; ++x) {
        const float a = static_cast<float>(x) / kGrid * 6.2831853f;
        positions.push_back({std::cos(a) * 0.3f, std::sin(a) * 0.3f, static_cast<float>(y) / kGrid * 1.8f});
        normals.push_back({std::cos(a), std::sin(a), 0});
        uvs.push_back(static_cast<float>(x) / kGrid);
        uvs.push_back(static_cast<float>(y) / kGrid);
        const uint32_t bone = y * kBones / kGrid;
        weights.insert(weights.end(), {0.7f, 0.3f, 0.0f, 0.0f});
        boneIndices.push_back(bone | ((bone + 1) % kBones) << 8);
      }
    }
    for (uint32_t y = 0; y + 1 < kGrid; ++y) {
      for (uint32_t x = 0; x + 1 < kGrid; ++x) {
        const auto i = static_cast<uint16_t>(y * kGrid + x);
        const auto m = static_cast<uint16_t>(x * 4 / kGrid);
        triangles.push_back({i, static_cast<uint16_t>(i + 1), static_cast<uint16_t>(i + kGrid), m});
        triangles.push_back(
            {static_cast<uint16_t>(i + 1), static_cast<uint16_t>(i + kGrid + 1), static_cast<uint16_t>(i + kGrid), m});
      }
    }
    for (uint64_t m = 1; m <= 4; ++m) {
      MeshMaterial material;
      material.handle = m;
      materials.push_back(material);
    }
    for (uint32_t b = 0; b < kBones; ++b) {
      RwMatrix h = Identity();
      h.pos = {0.01f * b, 0, 0.02f * b};
      hierarchy.push_back(h);
      skinToBone.push_back(Identity());
      ids.push_back(static_cast<int32_t>(b));
      matrixIndices.push_back(static_cast<int32_t>(b));
    }
    hierarchy[8].pos = {0, 0, 1.7f};
    hierarchy[22].pos = {-0.3f, 0, 1.4f};
    hierarchy[32].pos = {0.3f, 0, 1.4f};
  }

  MeshView View() {
    MeshView v;
    v.positions = positions.data();
    v.normals = normals.data();
    v.uvs = uvs.data();
    v.vertexCount = static_cast<uint32_t>(positions.size());
    v.triangles = triangles.data();
    v.triangleCount = static_cast<uint32_t>(triangles.size());
    v.materials = materials.data();
    v.materialCount = static_cast<uint32_t>(materials.size());
    v.weights = weights.data();
    v.boneIndices = boneIndices.data();
    v.boneMatrices = bones.data();
    v.boneCount = kBones;
    v.worldSpaceBones = true;
    v.frame = Identity();
    return v;
  }

  void Rebuild(Scene& scene, Basis& basis) {
    MakeBoneMatrices(skinToBone.data(), hierarchy.data(), kBones, bones);
    if (!basis.valid) {
      BasisFromBones(ids.data(), matrixIndices.data(), kBones, hierarchy.data(), kBones, false, Identity(), basis);
    }
    BeginBuild(scene);
    AddMesh(scene, View(), {false, 7, false, &basis}, {});
  }
};

void ModelPreviewPedRebuild(benchmark::State& state) {
  benchsupport::Goal(state, 1000);
  BigPed ped;
  Scene scene;
  Basis basis;
  ped.Rebuild(scene, basis);  // warm: the storage is made once
  const uint64_t before = AllocationCounter::Count();
  for (auto _ : state) {
    ped.hierarchy[5].pos.x += 0.0001f;  // an animation step
    ped.Rebuild(scene, basis);
    benchmark::DoNotOptimize(scene.batches[0].vertices.data());
  }
  benchsupport::SteadyAllocations(state, AllocationCounter::Count() - before, static_cast<uint64_t>(state.iterations()),
                                  "a warm rebuild allocated");
  if (scene.batchCount != 4 || !basis.valid) return state.SkipWithError("the ped was not built");
  // The scene as the last step left it, against the same step built again.
  std::vector<std::vector<PreviewVertex>> last;
  for (uint32_t b = 0; b < scene.batchCount; ++b) last.push_back(scene.batches[b].vertices);
  ped.Rebuild(scene, basis);
  for (uint32_t b = 0; b < scene.batchCount; ++b) {
    const std::vector<PreviewVertex>& again = scene.batches[b].vertices;
    if (again.size() != last[b].size() ||
        std::memcmp(again.data(), last[b].data(), again.size() * sizeof(PreviewVertex)) != 0) {
      return state.SkipWithError("the last scene was not the last step's");
    }
  }
}
BENCHMARK(ModelPreviewPedRebuild)->Unit(benchmark::kMicrosecond);

void ModelPreviewRenderSubmission(benchmark::State& state) {
  benchsupport::Goal(state, 500);
  BigPed ped;
  Scene scene;
  Basis basis;
  ped.Rebuild(scene, basis);
  sim::SimRender device(1280, 720, true);
  device.KeepRecords(false);
  render::Device wrapper{device.Native()};
  const RenderParams params{{0, 0, 0.9f}, 1.0f, 0.6f, 0.35f, 1.0f, 1.0f};
  if (!PreviewRenderer::Render(wrapper, scene.batches.data(), scene.batchCount, params)) {
    state.SkipWithError("the first render failed");
  }
  uint64_t taken = 0;
  for (auto _ : state) taken += PreviewRenderer::Render(wrapper, scene.batches.data(), scene.batchCount, params);
  PreviewRenderer::ReleaseDeviceObjects();
  if (taken != static_cast<uint64_t>(state.iterations())) state.SkipWithError("a submission was not taken");
}
BENCHMARK(ModelPreviewRenderSubmission)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ModelPreviewBenchmarks
