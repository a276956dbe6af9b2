/*
 * Draws the route ahead of the player as two layers, a wider outline and then the ribbon over it.
 * DrawRibbon takes the player's place on the route from RouteProgress, picks a joint some way
 * ahead, has Connector bend a curve from the player to it, and then draws the curve and the rest
 * of the route's strips from that joint on. The strips hold two vertices per route point, so point
 * i owns vertices 2i and 2i + 1, and the index arithmetic rests on that. The outcome is left in
 * the navigation state under its guard.
 */
#include "radar3d/RibbonDraw.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "radar3d/IsolatedRenderer.h"
#include "radar3d/Navigation.h"
#include "radar3d/RouteProgress.h"

namespace radar3d {
namespace {

using render::Device;
using render::Primitive;
using render::RenderState;
namespace Blend = render::Blend;

constexpr float kOutlineHalfWidth = 0.66f, kRibbonHalfWidth = 0.55f;
constexpr float kTangentShare = 0.55f;  // the player's turn bends the curve this far at most
// With a joint less than this far ahead nothing is drawn, neither the connector nor the strips.
constexpr float kLeastDelta = 1.0f;
constexpr float kAbove = 0.25f;         // the connector rides this far above the route and the player
// Drawn over the road it lies on: pulled towards the camera by the depth bias.
constexpr float kSlopeBias = -2.0f, kDepthBias = -0.00001f;

void SetRibbonDrawn(bool drawn) {
  NavigationGuard guard;
  NavigationState::Get().ribbonDrawn = drawn;
}

void SetDepthBias(Device& d, float slope, float bias) {
  // Render states take 32-bit integers, so the float's bit pattern is passed on; a numeric
  // conversion would turn the small depth bias into 0.
  render::SetRenderState(d, RenderState::SlopeScaleDepthBias, std::bit_cast<uint32_t>(slope));
  render::SetRenderState(d, RenderState::DepthBias, std::bit_cast<uint32_t>(bias));
}

bool Draw(Device& d, const RibbonVertex* vertices, uint32_t count) {
  // A strip of count vertices makes count - 2 triangles. The count is unsigned and must be at
  // least 3; the callers here pass 82 for a connector and 4 or more for a route strip.
  return render::DrawUp(d, Primitive::TriangleStrip, count - 2, vertices, sizeof(RibbonVertex));
}

// The connector as a strip of one pass: the curve's points but the last, fading in, then
// the pass's own strip vertices at the joint, so the two meet without a seam.
bool DrawConnector(Device& d, const ConnectorCurve& curve, const std::vector<RibbonVertex>& strip, size_t i0,
                   size_t joint, float halfWidth) {
  Point2 flat[kConnectorPoints];
  for (int k = 0; k < kConnectorPoints; ++k) flat[k] = {curve.points[k].x, curve.points[k].y};
  const uint32_t colour = strip[2 * i0].colour;
  const float alpha = static_cast<float>(colour >> 24);
  RibbonVertex vertices[2 * kConnectorPoints];
  // Distance walked along the curve on the ground plane, so the fade has the same length in units
  // however long the connector is.
  float along = 0;
  for (int k = 0; k + 1 < kConnectorPoints; ++k) {
    if (k > 0) along += std::hypot(flat[k].x - flat[k - 1].x, flat[k].y - flat[k - 1].y);
    uint32_t c = colour;
    const float f = along / kConnectorFade;
    if (f < 1) {
      const float g = std::max(f, 0.0f);
      // Smoothstep on the alpha alone: 10 units along, f is 0.5 and the factor 0.5, so an alpha of
      // 255 becomes 128. It starts at 0 under the player and has no visible edge where the fade
      // ends.
      c = (colour & 0xFFFFFF) | static_cast<uint32_t>(g * g * (3 - 2 * g) * alpha + 0.5f) << 24;
    }
    const Point2 side = MiterOffset(flat, kConnectorPoints, static_cast<size_t>(k), halfWidth);
    const Point3& p = curve.points[k];
    vertices[2 * k] = {p.x + side.x, p.y + side.y, p.z, c};
    vertices[2 * k + 1] = {p.x - side.x, p.y - side.y, p.z, c};
  }
  // Fills the last pair, 80 and 81, which the loop leaves unset.
  vertices[2 * kConnectorPoints - 2] = strip[2 * joint];
  vertices[2 * kConnectorPoints - 1] = strip[2 * joint + 1];
  return Draw(d, vertices, 2 * kConnectorPoints);
}

}  // namespace

// The lower limit holds up to 40 units off the route; 100 units off gives 150, and 200 would give
// 300 but is held at 220.
float LookAhead(float offRoute) { return std::min(std::max(1.5f * offRoute, kLookAheadShortest), kLookAheadLongest); }

ConnectorCurve Connector(const RouteGeometry& route, float x, float y, float z, float heading, float delta) {
  const RouteProgress& p = RouteProgress::Get();
  const Point3 start = PointAtArc(route, p.arc);
  // The offset already contains kAbove once and each point adds it again, hence a start 0.5 above
  // the player and an end 0.25 above the route.
  const float ox = x - start.x, oy = y - start.y, dz = z + kAbove - start.z;
  // The curve's own direction at the start is the route's plus this: the player's heading.
  float tx = (-std::sin(heading) - p.tangentX) * delta, ty = (std::cos(heading) - p.tangentY) * delta;
  const float length = std::hypot(tx, ty), most = kTangentShare * delta;
  // Facing back along the route would make this vector about 2 * delta long and throw the curve
  // into a wide loop; it is shortened to 0.55 * delta with its direction kept. The second test
  // avoids dividing by almost nothing.
  if (length > most && length > 0.0001f) {
    tx *= most / length;
    ty *= most / length;
  }
  ConnectorCurve curve;
  for (int i = 0; i < kConnectorPoints; ++i) {
    const float s = static_cast<float>(i) / (kConnectorPoints - 1);
    // h00 falls from 1 to 0 and carries the player's offset; h10 is 0 at both ends and only shapes
    // the departure. Halfway they are 0.5 and 0.125, so half the offset is left there.
    const float h00 = 2 * s * s * s - 3 * s * s + 1, h10 = s * s * s - 2 * s * s + s;
    const Point3 r = PointAtArc(route, p.arc + s * delta);
    curve.points[i] = {r.x + h00 * ox + h10 * tx, r.y + h00 * oy + h10 * ty, r.z + kAbove + h00 * dz};
  }
  return curve;
}

void DrawRibbon(const RouteGeometry* route, float x, float y, float z, float heading) {
  const RouteProgress& p = RouteProgress::Get();
  // A differing serial means the progress was measured on another route, whose arc says nothing
  // about this one. Four outline vertices are the least that make one segment, and arc and points
  // are indexed together below.
  if (!route || route->outline.size() < 4 || route->points.size() < 2 || route->arc.size() != route->points.size() ||
      !p.valid || p.serial != route->serial) {
    SetRibbonDrawn(false);
    return;
  }
  const RouteGeometry& g = *route;
  const size_t n = g.points.size();
  const size_t i0 = std::min(ArcIndex(g.arc, p.arc), n - 1);

  IsolatedRenderer::State& renderer = IsolatedRenderer::Current();
  Device& d = renderer.device;
  IsolatedRenderer::SetDiffuseDrawing();
  render::SetRenderState(d, RenderState::AlphaBlendEnable, 1);
  render::SetRenderState(d, RenderState::SrcBlend, Blend::SrcAlpha);
  render::SetRenderState(d, RenderState::DestBlend, Blend::InvSrcAlpha);
  // Depth is tested but not written, so the ribbon can be hidden by the map without itself hiding
  // what is drawn later.
  render::SetRenderState(d, RenderState::ZWriteEnable, 0);
  render::SetRenderState(d, RenderState::ZEnable, 1);
  render::SetRenderState(d, RenderState::FogEnable, 1);
  const bool bias = renderer.caps.depthBias;
  if (bias) SetDepthBias(d, kSlopeBias, kDepthBias);

  const float lookAhead = LookAhead(std::hypot(x - p.pointX, y - p.pointY));
  size_t joint = i0;
  while (joint < n && g.arc[joint] < p.arc + lookAhead) ++joint;
  // The route ends before the look-ahead does: join it at its last point.
  if (joint >= n) joint = n - 1;
  while (joint > i0 && g.outline.size() < 2 * joint + 2) --joint;
  // Measured to the joint actually chosen, not the look-ahead asked for, so that the curve ends on
  // that route point.
  const float delta = g.arc[joint] - p.arc;

  bool drawn = false;
  if (delta >= kLeastDelta) {
    const ConnectorCurve curve = Connector(g, x, y, z, heading, delta);
    const std::vector<RibbonVertex>* strips[2] = {&g.outline, &g.ribbon};
    const float halfWidths[2] = {kOutlineHalfWidth, kRibbonHalfWidth};
    for (int pass = 0; pass < 2; ++pass) {
      // DrawConnector reads the strip's vertex pair at the joint, so a strip too short for it is
      // passed over.
      if (strips[pass]->size() < 2 * joint + 2) continue;
      drawn |= DrawConnector(d, curve, *strips[pass], i0, joint, halfWidths[pass]);
    }
    const size_t last = std::min(ArcIndex(g.arc, p.arc + kRouteDrawn), n - 1);
    for (const std::vector<RibbonVertex>* strip : strips) {
      const size_t count = std::min(2 * last + 2, strip->size());
      // At least two pairs are needed from the joint on. With joint 10 and last 50, count is 102
      // and 82 vertices are drawn, starting at vertex 20.
      if (count >= 2 * joint + 4) drawn |= Draw(d, strip->data() + 2 * joint, static_cast<uint32_t>(count - 2 * joint));
    }
  }
  // Back to zero, so that the geometry drawn afterwards is not pulled towards the camera as well.
  if (bias) SetDepthBias(d, 0, 0);
  SetRibbonDrawn(drawn);
}

}  // namespace radar3d
