// The simulated game's RenderWare, as much as the model preview reads and calls: clumps with
// their atomics, frames (named, with their world matrices), geometry (morph target, normals,
// texture coordinates, triangles, mesh headers of strips or lists), materials, textures and
// rasters (with or without a Direct3D texture on the game's device), skins and animation
// hierarchies, images read back from rasters, and the ped animation calls the preview makes
// (blend data, the idle stance blended in, the update that moves a bone by dt, clones for
// the portrait rig, the shoulder correction), and what the phone in CJ's hand asks: clumps
// read from a model file, matrices translated and rotated, render states, material effects
// and the copy's render, recorded in order. A model is described as plain data (SimModel)
// and built into a clump's memory; three models are made here, a box car, a skinned ped and a
// hand-held phone.
// It counts what lives: clumps, animations, images, references on device textures.
//
// Index
//   [SECTION] Model descriptions
//   [SECTION] Building and counting
//   [SECTION] Making it fail
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "host/HostTable.h"

namespace sim {

class SimGame;

// RenderWare's records as the simulated game lays them out, wherever it makes one (the held
// weapon of SimLights too): a frame keeps the world matrix RwFrameGetLTM hands out where the
// game's does, after the object, the dirty-list link and the modelling matrix.
namespace RwRecords {
constexpr uint32_t kFrameSize = 0xA0;
constexpr uint32_t kFrameLtm = 0x50;
constexpr uint32_t kAtomicSize = 0x70;
constexpr uint32_t kTextureSize = 0x58;
}  // namespace RwRecords

// [SECTION] Model descriptions
struct SimMaterial {
  uint8_t red = 255, green = 255, blue = 255, alpha = 255;
  std::string texture;         // empty: none
  bool deviceTexture = false;  // its raster has a Direct3D texture on the game's device
  uint32_t textureSide = 4;    // square, pixels
  std::vector<uint32_t> pixels;  // RGBA bytes in memory order (red first), side x side
};

struct SimMesh {
  std::vector<uint16_t> indices;
  uint32_t material = 0;
};

struct SimAtomic {
  std::string frameName;
  bool render = true;
  std::array<float, 3> offset{};  // the frame's position in the world
  std::vector<std::array<float, 3>> positions;
  std::vector<std::array<float, 3>> normals;  // empty: none
  std::vector<std::array<float, 2>> uvs;      // empty: none
  bool strips = false;                        // the mesh header's kind
  std::vector<SimMesh> meshes;                // empty: no mesh header
  std::vector<std::array<uint16_t, 4>> triangles;  // RpTriangle: a, b, c, material
  std::vector<SimMaterial> materials;
  uint32_t geometryFlags = 0;
  // Skin: four weights and packed bone indices a vertex; empty: not skinned.
  std::vector<std::array<float, 4>> weights;
  std::vector<uint32_t> boneIndices;
};

struct SimModel {
  std::vector<SimAtomic> atomics;
  // The skeleton of a skinned model: a bone id and its position (matrices are translations).
  std::vector<int32_t> boneIds;
  std::vector<std::array<float, 3>> bones;
  bool localMatrices = false;  // the hierarchy keeps atomic-space matrices (flag 0x4000)

  // A car: a body box painted in the four marker colours, a translucent windscreen, a
  // textured number plate (its raster without a device texture), a wheel with a device
  // texture, and "_dam" and "_vlo" parts; strips and lists; no normals.
  static SimModel BoxCar();
  // A ped without normals: a column of quads skinned to bones 1 (pelvis) and 2 (head) with
  // ids 2, 8, 22, 32, the six shoulder ids 21, 22, 31, 32, 301, 302 and others; world-space
  // matrices; the body's material textured with a device texture.
  static SimModel SkinnedPed();
  // A hand-held phone: a box 0.06 x 0.12 x 0.012 around (0, 0.06, 0) whose materials are
  // textured "op_front", "op_back" and "op_Chrome" (a name of another case).
  static SimModel Handset();
};

// [SECTION] Building and counting
class SimRenderWare {
 public:
  explicit SimRenderWare(SimGame& game) : game_(game) {}
  SimRenderWare(const SimRenderWare&) = delete;
  SimRenderWare& operator=(const SimRenderWare&) = delete;

  // Defines the RenderWare and animation routines; the game calls it once it has its device.
  void Install();
  // A model record's instances are built from this description, and its loaded clump when
  // it is loaded already; the record's create-instance asks Dress.
  void SetModel(HostAddr record, const SimModel& model);
  // Builds the record's model into a new instance's clump; false when it has none.
  bool Dress(HostAddr record, HostAddr clump);
  // Builds a model into a clump block (a bare clump of the animation side).
  void Build(HostAddr clump, const SimModel& model);

  // What lives (clumps: SimWorld::LiveClumps).
  int LiveAnimations();
  int LiveImages();
  // References on the game's device texture of a texture's raster besides the game's own.
  int ExtraTextureReferences(HostAddr texture);
  // The textures of a clump's atomics, in order of their materials.
  std::vector<HostAddr> Textures(HostAddr clump);
  // The bone matrices of a clump's hierarchy (its first skinned atomic's).
  HostAddr Hierarchy(HostAddr clump);
  // Host calls the preview made of the animation side, in order ("BlendAnimation 0 3").
  std::vector<std::string> AnimationCalls();
  int ShoulderCorrections();
  // What the hand-held phone's drawing asked of RenderWare, in order: "Translate x y z c",
  // "Rotate ax ay az degrees c", "UpdateObjects", "RenderState s v", "Render", "Lighting on",
  // "Lighting off N" (N what the set-up answered), "EnableEffects", "EnvMap coefficient" (numbers as %g).
  std::vector<std::string> RenderCalls();
  // The engine's current camera (one from the start; 0 none).
  void SetEngineCamera(HostAddr camera);
  // A render state as the engine keeps it now.
  uint32_t RenderState(int32_t state);

  // [SECTION] Making it fail
  void FailImageCreate() { failImageCreate_ = true; }
  void FailImageFromRaster() { failImageFromRaster_ = true; }
  void FailClone() { failClone_ = true; }
  void FailBlend() { failBlend_ = true; }
  void FailCreateAnimation() { failCreateAnimation_ = true; }
  void FailSetAnimation() { failSetAnimation_ = true; }
  // The clone keeps the source's hierarchy (no skeleton of its own).
  void CloneSharesHierarchy() { cloneSharesHierarchy_ = true; }
  // The clone's blend data has one bone fewer than the source's.
  void CloneDropsBone() { cloneDropsBone_ = true; }
  // The clone's blend data has no bone with this id in the source.
  void CloneRenamesBone(int32_t id) { cloneRenamedBone_ = id; }

 private:
  struct Raster {
    uint32_t side = 0;
    std::vector<uint32_t> pixels;
  };
  void InstallHandRoutines();
  HostAddr BuildAtomic(HostAddr clump, const SimAtomic& atomic, const SimModel& model, HostAddr hierarchy);
  HostAddr BuildTexture(const SimMaterial& material);
  HostAddr BuildHierarchy(const SimModel& model);
  HostAddr BuildBlendData(const SimModel& model);
  HostAddr CloneClump(HostAddr source);
  std::vector<HostAddr> AtomicsOf(HostAddr clump);
  HostAddr Array(const void* bytes, uint32_t size);

  SimGame& game_;
  std::mutex mutex_;
  std::map<HostAddr, SimModel> models_;             // by model record
  std::map<HostAddr, HostAddr> frameNames_;         // frame -> its name's text in memory
  std::map<HostAddr, HostAddr> skins_;              // geometry -> skin
  std::map<HostAddr, HostAddr> atomicHierarchies_;  // atomic -> hierarchy
  std::map<HostAddr, HostAddr> clumpHierarchies_;   // clump -> its animation hierarchy
  std::map<HostAddr, Raster> rasters_;
  std::set<HostAddr> animations_;
  std::set<HostAddr> images_;
  std::set<HostAddr> blendReady_;                   // clumps with blend data
  std::map<HostAddr, bool> idle_;                   // clump -> the idle stance is blended in
  std::vector<std::string> animationCalls_;
  int shoulderCorrections_ = 0;
  std::vector<std::string> renderCalls_;
  std::map<int32_t, uint32_t> renderStates_;
  HostAddr engine_ = 0;
  bool failImageCreate_ = false;
  bool failImageFromRaster_ = false;
  bool failClone_ = false;
  bool failBlend_ = false;
  bool failCreateAnimation_ = false;
  bool failSetAnimation_ = false;
  bool cloneSharesHierarchy_ = false;
  bool cloneDropsBone_ = false;
  int32_t cloneRenamedBone_ = -1;
};

}  // namespace sim
