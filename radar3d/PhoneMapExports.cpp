/*
 * Hands the phone map's picture and projection to C callers; projecting uses the camera kept with
 * the last picture, so a picture has to be rendered first.
 */
#include "radar3d/PhoneMapExports.h"

#include "host/GameState.h"
#include "render/GameDevice.h"

extern "C" {

IDirect3DTexture9* OstrelleRadarPhoneMap(const radar3d::PhoneMapRequest* request, int32_t width, int32_t height) {
  // Negative sizes must stop before the unsigned cast: -1 would become 4294967295, which FitSize
  // could scale down to a plausible size.
  if (!request || width < 0 || height < 0) return nullptr;
  const HostWord device = Host::GameDevice();
  if (!device) return nullptr;
  render::Texture* texture = radar3d::PhoneMapView(GameDevice::Bind(device), *request, static_cast<uint32_t>(width),
                                                   static_cast<uint32_t>(height));
  // In the DLL the seam's texture is Direct3D's own (render/Render_d3d9.cpp).
  return reinterpret_cast<IDirect3DTexture9*>(texture);
}

int32_t OstrelleRadarPhoneMapProject(const float* xyz, float* uv) {
  const radar3d::PhoneMapCache& cache = radar3d::PhoneMapCache::Get();
  if (!xyz || !uv || !cache.valid) return 0;
  return radar3d::PhoneMap::Project(cache.view, cache.projection, xyz, uv) ? 1 : 0;
}

}  // extern "C"
