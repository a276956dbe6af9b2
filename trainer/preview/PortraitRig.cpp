// The portrait rig of trainer/preview/ModelPreviewScene.h: CJ's clump cloned with a skeleton and an
// animation of its own, so that the preview poses him without touching the player.
//
// The animation made for the clone's hierarchy is not freed here: the hierarchy's
// interpolator keeps using it, and whether the clone's destruction frees it is the game's
// business, which cannot be checked from here (docs/trainer.md lists it for a check in the game).
#include <cstring>
#include <vector>

#include "host/HostMemory.h"
#include "host/Log.h"
#include "trainer/preview/ModelPreviewScene.h"
#include "trainer/preview/PreviewMesh.h"
#include "trainer/preview/RwRecords.h"

namespace PortraitRig {
namespace {

struct Rig {
  HostAddr clone = 0;
  HostAddr hierarchy = 0;
  bool hierarchyAttached = false;
  bool shoulderBones = false;
};

Rig g;

using RwRecords::Read;
using RwRecords::ReadAddr;

std::vector<uint8_t> g_sourceBytes, g_cloneBytes;
std::vector<BlendBone> g_sourceBones, g_cloneBones;

// The blend plugin's bones of a clump as plain records.
bool ReadBlendBones(HostAddr bones, uint32_t count, std::vector<uint8_t>& bytes, std::vector<BlendBone>& out) {
  if (!RwRecords::ReadArray(bones, count * HostOffset::BlendBoneSize, bytes)) return false;
  out.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* bone = &bytes[i * HostOffset::BlendBoneSize];
    std::memcpy(&out[i].id, bone + HostOffset::BlendBoneId, 4);
    std::memcpy(out[i].offset, bone + HostOffset::BlendBoneRestOffset, 12);
  }
  return true;
}

// The clone's blend data starts from the model's rest pose; CJ's own carries his body's
// (fat, muscle), which the clone must keep to look like him.
bool CopyRestOffsetsOf(HostAddr source, HostAddr clone) {
  uint32_t plugin = 0;
  if (!Read(HostAddress::ClumpBlendDataOffset, plugin)) return false;
  const HostAddr sourceData = ReadAddr(source + plugin), cloneData = ReadAddr(clone + plugin);
  int32_t sourceCount = 0, cloneCount = 0;
  if (!sourceData || !cloneData || sourceData == cloneData || !Read(sourceData + HostOffset::BlendDataBoneCount, sourceCount) ||
      !Read(cloneData + HostOffset::BlendDataBoneCount, cloneCount) || sourceCount != cloneCount || sourceCount < 1 ||
      sourceCount > 256) {
    return false;
  }
  const HostAddr sourceBones = ReadAddr(sourceData + HostOffset::BlendDataBones);
  const HostAddr cloneBones = ReadAddr(cloneData + HostOffset::BlendDataBones);
  const auto n = static_cast<uint32_t>(sourceCount);
  if (!sourceBones || !cloneBones || sourceBones == cloneBones || !ReadBlendBones(sourceBones, n, g_sourceBytes, g_sourceBones) ||
      !ReadBlendBones(cloneBones, n, g_cloneBytes, g_cloneBones)) {
    return false;
  }
  int changed = 0;
  if (!CopyRestOffsets(g_sourceBones.data(), n, g_cloneBones.data(), n, changed)) return false;
  for (uint32_t i = 0; i < n; ++i) {
    HostMem::WriteBytes(cloneBones + i * HostOffset::BlendBoneSize + HostOffset::BlendBoneRestOffset, g_cloneBones[i].offset, 12);
  }
  Log::Print("portrait rig: preserved %d rest offsets, %d corrected", sourceCount, changed);
  return true;
}

}  // namespace

bool CopyRestOffsets(const BlendBone* source, uint32_t sourceCount, BlendBone* clone, uint32_t cloneCount, int& changed) {
  changed = 0;
  if (sourceCount != cloneCount || sourceCount < 1 || sourceCount > 256) return false;
  for (uint32_t i = 0; i < cloneCount; ++i) {
    const BlendBone* match = nullptr;
    for (uint32_t j = 0; j < sourceCount && !match; ++j) {
      if (source[j].id == clone[i].id) match = &source[j];
    }
    if (!match) return false;
    if (std::memcmp(match->offset, clone[i].offset, sizeof match->offset) != 0) ++changed;
    std::memcpy(clone[i].offset, match->offset, sizeof match->offset);
  }
  return true;
}

bool HasShoulderBones(const int32_t indices[6], int32_t boneCount) {
  for (int i = 0; i < 6; ++i) {
    if (indices[i] < 0 || indices[i] >= boneCount) return false;
  }
  return true;
}

HostAddr Build(HostAddr source) {
  if (!source) return 0;
  g.clone = HostCall::Cdecl<HostAddr>(HostAddress::ClumpClone, source);
  if (!g.clone) return 0;

  const HostAddr hierarchy = HostCall::Cdecl<HostAddr>(HostAddress::ClumpHierarchy, g.clone);
  const HostAddr sourceHierarchy = HostCall::Cdecl<HostAddr>(HostAddress::ClumpSourceHierarchy, source);
  // A clone that still poses through the source's skeleton would move the player.
  if (!hierarchy || hierarchy == sourceHierarchy) return 0;
  if (sourceHierarchy && HostCall::Cdecl<HostAddr>(HostAddress::HierarchyMatrices, hierarchy) ==
                             HostCall::Cdecl<HostAddr>(HostAddress::HierarchyMatrices, sourceHierarchy)) {
    return 0;
  }
  g.hierarchy = hierarchy;

  const HostAddr animation = HostCall::Cdecl<HostAddr>(HostAddress::HierarchyCreateAnimation, hierarchy);
  if (!animation) return 0;
  const HostAddr interpolator = ReadAddr(hierarchy + HostOffset::HierarchyInterpolator);
  if (!interpolator || !HostCall::Cdecl<bool>(HostAddress::InterpolatorSetAnimation, interpolator, animation)) {
    HostCall::Cdecl<bool>(HostAddress::AnimationDestroy, animation);
    return 0;
  }

  RwRecords::ForEachAtomic(g.clone, [hierarchy](HostAddr atomic) {
    HostCall::Cdecl<HostAddr>(HostAddress::SkinAtomicSetHierarchy, atomic, hierarchy);
    return true;
  });
  g.hierarchyAttached = true;
  HostMem::Write32(hierarchy + HostOffset::HierarchyFlags, HostOffset::HierarchyRigFlags);

  // The clone stands at the origin: the preview frames it by its own bounds.
  preview::RwMatrix identity = preview::Identity();
  identity.flags = 3;  // orthonormal
  HostMem::HostBlock<sizeof identity> matrix;
  HostMem::WriteBytes(matrix.Addr(), &identity, sizeof identity);
  HostCall::Cdecl<HostAddr>(HostAddress::FrameTransform, ReadAddr(g.clone + HostOffset::RwObjectParent), matrix.Addr(),
                            HostAddress::FrameCombineReplace);

  HostCall::Cdecl<void>(HostAddress::ClumpBlendDataInit, g.clone);
  if (!CopyRestOffsetsOf(source, g.clone)) return 0;

  int32_t boneCount = 0;
  Read(hierarchy + HostOffset::HierarchyBoneCount, boneCount);
  int32_t indices[6];
  for (int i = 0; i < 6; ++i) {
    indices[i] = HostCall::Cdecl<int32_t>(HostAddress::HierarchyIdIndex, hierarchy, kShoulderIds[i]);
  }
  g.shoulderBones = HasShoulderBones(indices, boneCount);

  if (!HostCall::Cdecl<HostAddr>(HostAddress::ClumpBlendAnimation, g.clone, HostAddress::DefaultAnimationGroup,
                                 HostAddress::IdleStanceAnimation, HostAddress::BlendAtOnce)) {
    return 0;
  }
  HostCall::Cdecl<void>(HostAddress::ClumpUpdateAnimations, g.clone, 0.1f, true);
  HostCall::Cdecl<bool>(HostAddress::HierarchyUpdateMatrices, hierarchy);
  return g.clone;
}

void Update(float dt) {
  if (!g.clone) return;
  HostCall::Cdecl<void>(HostAddress::ClumpUpdateAnimations, g.clone, dt, true);
  if (g.hierarchy) HostCall::Cdecl<bool>(HostAddress::HierarchyUpdateMatrices, g.hierarchy);
  if (g.shoulderBones) HostCall::Cdecl<void>(HostAddress::ShoulderCorrection, g.clone);
}

void Release() {
  if (g.clone) {
    if (g.hierarchyAttached) {
      RwRecords::ForEachAtomic(g.clone, [](HostAddr atomic) {
        HostCall::Cdecl<HostAddr>(HostAddress::AtomicResetHierarchy, atomic, 0);
        return true;
      });
    }
    HostCall::Cdecl<bool>(HostAddress::ClumpDestroy, g.clone);
  }
  g = Rig{};
}

}  // namespace PortraitRig
