// The route ribbon: a road path turned into a smooth, evenly sampled centreline with its
// cumulative lengths and two ready-to-draw triangle strips (the wider outline under the
// ribbon proper). Built once per route on the route-search thread and never changed
// afterwards, so the navigation state, the ribbon drawing, the capture and the
// remaining-distance export share one geometry by reference without locking.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct RadarSnapshot;

namespace radar3d {

struct Point2 {
  float x, y;
};

struct Point3 {
  float x, y, z;
};

// Squared distance on the map's plane: what the search, the graph and the navigation compare
// distances by, without a root.
inline float DistanceSq(float ax, float ay, float bx, float by) {
  const float dx = ax - bx, dy = ay - by;
  return dx * dx + dy * dy;
}

// Position plus diffuse colour, as the device takes a strip.
struct RibbonVertex {
  float x, y, z;
  uint32_t colour;  // ARGB
};
static_assert(sizeof(RibbonVertex) == 16, "the device reads 16-byte position-plus-diffuse vertices");

enum RouteKind : int32_t { RouteKindGps = 0, RouteKindMission = 1 };

struct RouteGeometry {
  std::vector<RibbonVertex> outline;  // vertex 2i left of travel at point i, 2i + 1 right
  std::vector<RibbonVertex> ribbon;
  std::vector<Point2> points;         // the centreline
  std::vector<float> arc;             // 2D length from the first point to each point
  float length = 0;
  uint32_t serial = 0;                // never 0 for a built geometry
  bool reaches = false;               // the road's end lies within 80 units of the destination
  float gap = 0;                      // 2D distance from the road's end to the destination
  int32_t kind = RouteKindGps;
  uint32_t settingsGeneration = 0;    // the settings generation the strips were built under
};

using RouteGeometryRef = std::shared_ptr<const RouteGeometry>;

// What the strips are drawn with, taken from one settings snapshot so that the widths,
// the colours and the generation always belong together.
struct RibbonStyle {
  float outlineHalfWidth;
  float ribbonHalfWidth;
  uint32_t outlineColour;
  uint32_t ribbonColour;
  uint32_t settingsGeneration;
};

// The ribbon colour is GpsRibbon for a GPS route; a mission route takes the objective's
// colour when there is one (not 0), else MissionRibbon.
RibbonStyle RibbonStyleFor(const RadarSnapshot& settings, int32_t kind, uint32_t objectiveColour);

// path: x, y, z per point, as the road graph hands it over. Empty when the path has fewer
// than two points or its smoothed length is below 0.01. The first form reads the radar
// settings (refreshing them when due); objectiveColour is the navigation state's objective
// colour, 0 when none. Allocation failure propagates as std::bad_alloc to the caller.
RouteGeometryRef BuildRouteGeometry(const std::vector<float>& path, float destX, float destY, int32_t kind,
                                    uint32_t objectiveColour);
RouteGeometryRef BuildRouteGeometry(const std::vector<float>& path, float destX, float destY, int32_t kind,
                                    const RibbonStyle& style);

// The serial the next built geometry takes (0 is skipped when it comes round): lets a test
// start the count near its top.
void SetNextSerial(uint32_t serial);

// Points every `spacing` units of 2D length along the polyline, its first and last points kept.
// A spacing that is not above 0 gives the polyline back as it is.
std::vector<Point3> ResamplePolyline(const std::vector<Point3>& polyline, float spacing);

// The first index i with arc[i] >= s; arc.size() when s is beyond them all.
size_t ArcIndex(const std::vector<float>& arc, float s);

// The centreline at arc length s, clamped to the route's ends; z is the strip's height.
Point3 PointAtArc(const RouteGeometry& geometry, float s);

// The side offset at point i for half width w, used when a strip is built from a part of
// the centreline. Unlike the builder's miter it never reaches beyond twice the half width:
// a sharper corner takes the following segment's normal.
Point2 MiterOffset(const Point2* points, size_t count, size_t i, float w);

struct RouteProjection {
  float distanceSq = 3.4e38f;  // squared distance from the player to the projection
  float arc = 0;
  float x = 0, y = 0;          // the projection
  float dirX = 0, dirY = 0;    // unit direction of its segment
  bool found = false;
};

// Projects the player onto segments first..last-1 and keeps the projection in best when it is
// nearer than what best holds; on a tie the earlier segment stays.
void NearestOnRoute(const RouteGeometry& geometry, float px, float py, size_t first, size_t last,
                    RouteProjection& best);

}  // namespace radar3d
