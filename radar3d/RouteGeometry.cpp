// Index
//   [SECTION] Lengths and the serial counter
//   [SECTION] Smoothing: straightening and corner cutting
//   [SECTION] Strips
//   [SECTION] Resampling
//   [SECTION] Building
//   [SECTION] Queries
#include "radar3d/RouteGeometry.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "radar3d/RadarConfig.h"

namespace radar3d {
namespace {

// [SECTION] Lengths and the serial counter

// Every length here is the square root, in double precision, of a float sum of squares:
// the strips and the arc lengths are meant to agree to the last bit with what the drawing
// and projection code computes the same way.
double Length2(float dx, float dy) {
  const float squared = dx * dx + dy * dy;
  return std::sqrt(static_cast<double>(squared));
}

// Only the route-search thread builds, one build at a time; atomic all the same, so that a
// second builder could never hand out one serial twice. 0 never names a geometry.
std::atomic<uint32_t> g_nextSerial{1};

uint32_t NextSerial() {
  uint32_t serial = g_nextSerial.fetch_add(1);
  while (serial == 0) serial = g_nextSerial.fetch_add(1);
  return serial;
}

// [SECTION] Smoothing: straightening and corner cutting

// Moves each kinked interior point part of the way towards the middle of its neighbours;
// the sharper the kink, the further (at most 45% of the way for a full reversal).
std::vector<Point3> Straighten(const std::vector<Point3>& in) {
  std::vector<Point3> out = in;
  for (size_t i = 1; i + 1 < in.size(); ++i) {
    const Point3& a = in[i - 1];
    const Point3& p = in[i];
    const Point3& b = in[i + 1];
    const float e1x = p.x - a.x, e1y = p.y - a.y;
    const float e2x = b.x - p.x, e2y = b.y - p.y;
    const double l1 = Length2(e1x, e1y);
    const double l2 = Length2(e2x, e2y);
    if (l1 < 0.01 || l2 < 0.01) continue;
    const double t = (1.0 - (e1x * e2x + e1y * e2y) / (l1 * l2)) * 0.5;
    if (t < 0.02) continue;
    const float w = static_cast<float>(std::min(t, 1.0) * 0.45);
    const float mx = (a.x + b.x) * 0.5f, my = (a.y + b.y) * 0.5f, mz = (a.z + b.z) * 0.5f;
    out[i] = {p.x + (mx - p.x) * w, p.y + (my - p.y) * w, p.z + (mz - p.z) * w};
  }
  return out;
}

// Chaikin's corner cutting: each segment gives its points at one and three quarters.
std::vector<Point3> CutCorners(const std::vector<Point3>& in) {
  std::vector<Point3> out;
  out.reserve(in.size() * 2);
  out.push_back(in.front());
  for (size_t i = 0; i + 1 < in.size(); ++i) {
    const Point3& a = in[i];
    const Point3& b = in[i + 1];
    out.push_back({0.75f * a.x + 0.25f * b.x, 0.75f * a.y + 0.25f * b.y, 0.75f * a.z + 0.25f * b.z});
    out.push_back({0.25f * a.x + 0.75f * b.x, 0.25f * a.y + 0.75f * b.y, 0.25f * a.z + 0.75f * b.z});
  }
  out.push_back(in.back());
  return out;
}

// [SECTION] Strips

// The builder's miter: the corner offset may reach about three half widths (|c| >= 0.333)
// so the strip keeps its width through the rounded corners.
Point2 StripOffset(const std::vector<Point3>& p, size_t i, float w) {
  const size_t n = p.size();
  if (i == 0 || i + 1 == n) {
    const Point3& a = i == 0 ? p[0] : p[n - 2];
    const Point3& b = i == 0 ? p[1] : p[n - 1];
    const float dx = b.x - a.x, dy = b.y - a.y;
    const double d = Length2(dx, dy);
    if (d < 0.001) return {0, w};
    return {static_cast<float>(-dy / d * w), static_cast<float>(dx / d * w)};
  }
  const float d1x = p[i].x - p[i - 1].x, d1y = p[i].y - p[i - 1].y;
  const float d2x = p[i + 1].x - p[i].x, d2y = p[i + 1].y - p[i].y;
  const double l1 = Length2(d1x, d1y);
  const double l2 = Length2(d2x, d2y);
  if (l1 < 0.001 || l2 < 0.001) {
    const float sx = d1x + d2x, sy = d1y + d2y;
    const double s = Length2(sx, sy) + 0.001;
    return {static_cast<float>(-sy / s * w), static_cast<float>(sx / s * w)};
  }
  const double n1x = -d1y / l1, n1y = d1x / l1;
  const double n2x = -d2y / l2, n2y = d2x / l2;
  const float mx = static_cast<float>(n1x + n2x), my = static_cast<float>(n1y + n2y);
  const double m = Length2(mx, my);
  if (m < 0.001) return {static_cast<float>(n1x * w), static_cast<float>(n1y * w)};
  const double hx = mx / m, hy = my / m;
  double c = hx * n1x + hy * n1y;
  if (std::fabs(c) <= 0.333) c = c < 0 ? -0.333 : 0.333;
  return {static_cast<float>(hx * w / c), static_cast<float>(hy * w / c)};
}

void BuildStrip(const std::vector<Point3>& p, float w, uint32_t colour, std::vector<RibbonVertex>& strip) {
  strip.reserve(p.size() * 2);
  for (size_t i = 0; i < p.size(); ++i) {
    const Point2 o = StripOffset(p, i, w);
    strip.push_back({p[i].x + o.x, p[i].y + o.y, p[i].z + 0.25f, colour});
    strip.push_back({p[i].x - o.x, p[i].y - o.y, p[i].z + 0.25f, colour});
  }
}

}  // namespace

void SetNextSerial(uint32_t serial) { g_nextSerial.store(serial); }

// [SECTION] Resampling

std::vector<Point3> ResamplePolyline(const std::vector<Point3>& q, float spacing) {
  if (q.size() < 2 || !(spacing > 0)) return q;
  std::vector<Point3> out;
  out.push_back(q.front());
  float carried = spacing;
  for (size_t i = 0; i + 1 < q.size(); ++i) {
    const Point3& a = q[i];
    const Point3& b = q[i + 1];
    const float g = static_cast<float>(Length2(b.x - a.x, b.y - a.y));
    if (g < 0.00001f) continue;
    float last = -1;
    // Multiples rather than a running sum, so a long segment does not drift off its grid.
    for (int k = 0;; ++k) {
      const float at = carried + static_cast<float>(k) * spacing;
      if (!(at <= g)) break;
      const float t = at / g;
      out.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t});
      last = at;
    }
    carried = last >= 0 ? spacing - (g - last) : carried - g;
  }
  const Point3& end = q.back();
  const float dx = out.back().x - end.x, dy = out.back().y - end.y;
  if (dx * dx + dy * dy <= 0.0001f) {
    out.back() = end;
  } else {
    out.push_back(end);
  }
  return out;
}

// [SECTION] Building

RibbonStyle RibbonStyleFor(const RadarSnapshot& snapshot, int32_t kind, uint32_t objectiveColour) {
  const RadarSettings& s = snapshot.settings;
  uint32_t ribbonColour = s.GpsRibbon;
  if (kind == RouteKindMission) ribbonColour = objectiveColour != 0 ? objectiveColour : s.MissionRibbon;
  return {s.RibbonOutlineWidth, s.RibbonWidth, s.RibbonOutline, ribbonColour, snapshot.generation};
}

RouteGeometryRef BuildRouteGeometry(const std::vector<float>& path, float destX, float destY, int32_t kind,
                                    uint32_t objectiveColour) {
  // One snapshot: a ribbon built just before an edit carries the older generation and is
  // therefore rebuilt after it, never the new generation with the old colours.
  return BuildRouteGeometry(path, destX, destY, kind, RibbonStyleFor(RadarConfig::Snapshot(), kind, objectiveColour));
}

RouteGeometryRef BuildRouteGeometry(const std::vector<float>& path, float destX, float destY, int32_t kind,
                                    const RibbonStyle& style) {
  const size_t count = path.size() / 3;
  if (count < 2) return nullptr;
  std::vector<Point3> line(count);
  for (size_t i = 0; i < count; ++i) line[i] = {path[3 * i], path[3 * i + 1], path[3 * i + 2]};

  const float ex = line.back().x - destX, ey = line.back().y - destY;
  const float gapSq = ex * ex + ey * ey;
  const bool reaches = gapSq <= 6400.0f;  // 80 units
  const float gap = static_cast<float>(std::sqrt(static_cast<double>(gapSq)));

  for (int pass = 0; pass < 2 && line.size() >= 3; ++pass) line = Straighten(line);
  for (int pass = 0; pass < 6 && line.size() >= 3; ++pass) line = CutCorners(line);
  line = ResamplePolyline(line, 0.5f);

  float length = 0;
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    length += static_cast<float>(Length2(line[i + 1].x - line[i].x, line[i + 1].y - line[i].y));
  }
  if (length < 0.01f) return nullptr;

  auto geometry = std::make_shared<RouteGeometry>();
  geometry->serial = NextSerial();
  geometry->reaches = reaches;
  geometry->gap = gap;
  geometry->kind = kind;
  geometry->settingsGeneration = style.settingsGeneration;
  geometry->length = length;

  BuildStrip(line, style.outlineHalfWidth, style.outlineColour, geometry->outline);
  BuildStrip(line, style.ribbonHalfWidth, style.ribbonColour, geometry->ribbon);
  geometry->points.reserve(line.size());
  geometry->arc.reserve(line.size());
  float arc = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    geometry->points.push_back({line[i].x, line[i].y});
    geometry->arc.push_back(arc);
    if (i + 1 < line.size()) arc += static_cast<float>(Length2(line[i + 1].x - line[i].x, line[i + 1].y - line[i].y));
  }
  return geometry;
}

// [SECTION] Queries

size_t ArcIndex(const std::vector<float>& arc, float s) {
  size_t lo = 0, hi = arc.size();
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (s > arc[mid]) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

Point3 PointAtArc(const RouteGeometry& g, float s) {
  if (g.points.empty()) return {0, 0, 0};
  const size_t i = std::min(ArcIndex(g.arc, s), g.points.size() - 1);
  if (i == 0) return {g.points[0].x, g.points[0].y, g.outline[0].z};
  const float a0 = g.arc[i - 1], a1 = g.arc[i];
  float t = 0;
  if (a1 - a0 > 0.00001f) t = std::clamp((s - a0) / (a1 - a0), 0.0f, 1.0f);
  const Point2& p0 = g.points[i - 1];
  const Point2& p1 = g.points[i];
  const float z0 = g.outline[2 * (i - 1)].z, z1 = g.outline[2 * i].z;
  return {p0.x + (p1.x - p0.x) * t, p0.y + (p1.y - p0.y) * t, z0 + (z1 - z0) * t};
}

Point2 MiterOffset(const Point2* p, size_t n, size_t i, float w) {
  if (n < 2 || i >= n) return {0, w};
  float d1x = 0, d1y = 0, d2x = 0, d2y = 0;
  if (i > 0) d1x = p[i].x - p[i - 1].x, d1y = p[i].y - p[i - 1].y;
  if (i + 1 < n) d2x = p[i + 1].x - p[i].x, d2y = p[i + 1].y - p[i].y;
  if (i == 0) d1x = d2x, d1y = d2y;
  if (i == n - 1) d2x = d1x, d2y = d1y;
  const double l1 = Length2(d1x, d1y);
  const double l2 = Length2(d2x, d2y);
  if (l1 < 0.0001 || l2 < 0.0001) {
    const float sx = d1x + d2x, sy = d1y + d2y;
    const double s = Length2(sx, sy);
    if (s < 0.0001) return {0, w};
    return {static_cast<float>(-sy / s * w), static_cast<float>(sx / s * w)};
  }
  const float mx = static_cast<float>(-d1y / l1 - d2y / l2);
  const float my = static_cast<float>(d1x / l1 + d2x / l2);
  const double b = Length2(mx, my);
  const double c = b < 0.001 ? 0 : (mx / b) * (-d1y / l1) + (my / b) * (d1x / l1);
  if (b < 0.001 || c < 0.5) return {static_cast<float>(-d2y / l2 * w), static_cast<float>(d2x / l2 * w)};
  return {static_cast<float>(mx / b * w / c), static_cast<float>(my / b * w / c)};
}

void NearestOnRoute(const RouteGeometry& g, float px, float py, size_t first, size_t last, RouteProjection& best) {
  const std::vector<Point2>& p = g.points;
  for (size_t a = first; a < last && a + 1 < p.size(); ++a) {
    const float dx = p[a + 1].x - p[a].x, dy = p[a + 1].y - p[a].y;
    const float lengthSq = dx * dx + dy * dy;
    if (lengthSq < 0.000001f) continue;
    const float t = std::clamp(((px - p[a].x) * dx + (py - p[a].y) * dy) / lengthSq, 0.0f, 1.0f);
    const float qx = p[a].x + t * dx, qy = p[a].y + t * dy;
    const float distanceSq = (px - qx) * (px - qx) + (py - qy) * (py - qy);
    if (distanceSq < best.distanceSq) {
      const float length = static_cast<float>(std::sqrt(static_cast<double>(lengthSq)));
      best.distanceSq = distanceSq;
      best.arc = g.arc[a] + t * length;
      best.x = qx;
      best.y = qy;
      best.dirX = dx / length;
      best.dirY = dy / length;
      best.found = true;
    }
  }
}

}  // namespace radar3d
