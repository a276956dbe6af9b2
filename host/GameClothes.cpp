/*
 * Changes one body part of a clothes description through the game's own setters, by names to put
 * an item on and by zero hashes to take it off.
 */
#include "host/GameClothes.h"

#include "host/HostMemory.h"

namespace Host {

void SetClothesByNames(HostAddr description, const char* texture, const char* model, int32_t bodyPart) {
  const HostMem::HostText textureName(texture);
  const HostMem::HostText modelName(model);
  HostCall::Thiscall<void>(HostAddress::ClothesSetByNames, description, textureName.Addr(), modelName.Addr(), bodyPart);
}

void ClearClothesPart(HostAddr description, int32_t bodyPart) {
  constexpr uint32_t kNoTexture = 0, kNoModel = 0;
  HostCall::Thiscall<void>(HostAddress::ClothesSetByHashes, description, kNoTexture, kNoModel, bodyPart);
}

}  // namespace Host
