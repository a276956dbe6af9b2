#include "radar3d/ViewSample.h"

#include <algorithm>
#include <cmath>

#include "host/GameState.h"
#include "host/Log.h"
#include "radar3d/CaptureState.h"
#include "radar3d/RadarConfig.h"

namespace radar3d {
namespace {

constexpr float kMostRange = 195.0f;
constexpr float kRangeLow = 40.0f, kRangeHigh = 2000.0f;
constexpr float kLeastForwardSq = 0.0001f;  // a matrix flatter than this has no heading
constexpr int32_t kNotReadyLogged = 3;

}  // namespace

bool SampleView(ViewSample& out) {
  Host::RadarViewRead read;
  if (!Host::ReadRadarView(read)) return false;
  out.x = read.centreX;
  out.y = read.centreY;
  if (!read.hasPlayer) {
    CaptureState& state = CaptureState::Get();
    if (state.playersNotReady++ < kNotReadyLogged) {
      Log::Print("radar3d: local player not ready; retaining native radar until a safe sample exists");
    }
    return false;
  }
  const float fx = read.forwardX, fy = read.forwardY;
  if (read.hasForward && std::isfinite(fx) && std::isfinite(fy) && fx * fx + fy * fy >= kLeastForwardSq) {
    // In a vehicle the vehicle's heading counts, whatever the game's radar is turned to.
    out.heading = std::atan2(-fx, fy);
  } else {
    if (!RadarConfig::Current().ShowOnFoot) return false;
    out.heading = read.orientation;
  }
  out.z = read.playerZ;
  out.range = std::min(kMostRange, read.range);
  // The game's own range is checked too: the smaller of 195 and a NaN would be 195.
  return std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z) && std::isfinite(read.range) &&
         out.range >= kRangeLow && out.range <= kRangeHigh && std::isfinite(out.heading);
}

}  // namespace radar3d
