#include "host/Draw2D.h"

#include "host/ExecutableCheck.h"
#include "host/HostMemory.h"

namespace Host {

void DrawFonts() {
  if (IsChecked()) HostCall::Cdecl<void>(HostAddress::FontDrawFonts);
}

ScreenDims ScreenSize() {
  return {static_cast<float>(HostMem::ReadInt32(HostAddress::ScreenWidth)),
          static_cast<float>(HostMem::ReadInt32(HostAddress::ScreenHeight))};
}

float HudScale() {
  const float height = ScreenSize().height;
  return height > 0.0f ? height / kHudSpace.height : 1.0f;
}

void FillRect(float left, float top, float right, float bottom, uint32_t colour) {
  HostMem::HostBlock<HostOffset::RectSize> rect;
  HostMem::WriteFloat(rect.Addr() + 0, left);
  HostMem::WriteFloat(rect.Addr() + 4, top);
  HostMem::WriteFloat(rect.Addr() + 8, right);
  HostMem::WriteFloat(rect.Addr() + 12, bottom);
  HostMem::HostBlock<HostOffset::ColourSize> rgba;
  const uint8_t bytes[4] = {static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                            static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 24)};
  HostMem::WriteBytes(rgba.Addr(), bytes, sizeof bytes);
  HostCall::Cdecl<void>(HostAddress::SpriteDrawRect, rect.Addr(), rgba.Addr());
}

}  // namespace Host
