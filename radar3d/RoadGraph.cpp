// Index
//   [SECTION] The graph of the run and its filling
//   [SECTION] Cells and nearest nodes
//   [SECTION] A*
//   [SECTION] The lane-centred path
#include "radar3d/RoadGraph.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <queue>
#include <utility>

#include "host/Log.h"
#include "radar3d/RouteGeometry.h"

namespace radar3d {
namespace {

constexpr float kCellSize = 100.0f;
constexpr float kLaneWidth = 5.4f;  // units per lane
constexpr int kOffsetSmoothingPasses = 5;

// The search snaps the player to a road within 60 units and arrives within 20 of the
// destination; the route search relies on both.
constexpr float kSnapRadius = 60.0f;
constexpr float kArriveRadius = 20.0f;

bool IsFinite(float v) { return std::isfinite(v); }

// floor(v / 100) as a 32-bit cell number; positions beyond the 32-bit cell range (far
// outside any map) are held at its edge rather than overflowing.
int32_t CellOf(float v) {
  const double cell = std::floor(static_cast<double>(v) / kCellSize);
  return static_cast<int32_t>(std::clamp(cell, -2147483648.0, 2147483647.0));
}

uint64_t KeyOf(int32_t cx, int32_t cy) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(cx)) << 32) | static_cast<uint32_t>(cy);
}

}  // namespace

// [SECTION] The graph of the run and its filling

RoadGraph& RoadGraph::Get() {
  static RoadGraph graph;
  return graph;
}

uint64_t RoadGraph::CellKey(float x, float y) { return KeyOf(CellOf(x), CellOf(y)); }

bool RoadGraph::Fill(std::vector<RoadNode> newNodes, std::vector<int32_t> newLinks, std::vector<int32_t> newComponents,
                     int32_t newMainComponent) {
  // A non-finite position would land in no cell and poison every distance of a search.
  for (size_t i = 0; i < newNodes.size(); ++i) {
    const RoadNode& n = newNodes[i];
    if (!IsFinite(n.x) || !IsFinite(n.y) || !IsFinite(n.z)) {
      Log::Print("radar3d: road graph refused - node %u has no finite position", static_cast<unsigned>(i));
      loadFailed = true;
      return false;
    }
  }
  if (!newComponents.empty() && newComponents.size() != newNodes.size()) {
    Log::Print("radar3d: road graph refused - %u component entries for %u nodes",
               static_cast<unsigned>(newComponents.size()), static_cast<unsigned>(newNodes.size()));
    loadFailed = true;
    return false;
  }

  std::lock_guard<std::mutex> guard(lock);
  loading = true;
  loadFailed = false;
  nodes = std::move(newNodes);
  links = std::move(newLinks);
  components = std::move(newComponents);
  mainComponent = newMainComponent;
  cells.clear();
  for (size_t i = 0; i < nodes.size(); ++i) cells[CellKey(nodes[i].x, nodes[i].y)].push_back(static_cast<int32_t>(i));
  loading = false;
  ready = true;
  return true;
}

bool RoadGraph::IsReady() const { return ready; }

bool RoadGraph::IsLoading() const { return loading && !loadFailed; }

bool RoadGraph::FindPath(float fromX, float fromY, float toX, float toY, std::vector<float>& path) {
  if (!ready) return false;
  std::lock_guard<std::mutex> guard(lock);
  path.clear();
  if (NearestNode(fromX, fromY, kSnapRadius) < 0) return false;  // no road near the player
  path = BuildPath(fromX, fromY, toX, toY, kSnapRadius, /*allowFallback=*/true, kArriveRadius);
  if (path.size() >= 6) return true;
  path.clear();
  return false;
}

// [SECTION] Cells and nearest nodes

int32_t RoadGraph::NearestInCells(float x, float y, float radius, bool mainOnly) const {
  if (nodes.empty() || !IsFinite(x) || !IsFinite(y) || !(radius >= 0) || !IsFinite(radius)) return -1;
  const int64_t cx = CellOf(x), cy = CellOf(y);
  const int64_t k = 1 + static_cast<int64_t>(radius / kCellSize);
  int32_t best = -1;
  float bestSq = radius * radius;
  for (int64_t ix = cx - k; ix <= cx + k; ++ix) {
    for (int64_t iy = cy - k; iy <= cy + k; ++iy) {
      if (ix < INT32_MIN || ix > INT32_MAX || iy < INT32_MIN || iy > INT32_MAX) continue;
      const auto cell = cells.find(KeyOf(static_cast<int32_t>(ix), static_cast<int32_t>(iy)));
      if (cell == cells.end()) continue;
      for (const int32_t n : cell->second) {
        if (mainOnly && components[n] != mainComponent) continue;
        const float d = DistanceSq(nodes[n].x, nodes[n].y, x, y);
        if (bestSq > d) {
          best = n;
          bestSq = d;
        }
      }
    }
  }
  return best;
}

int32_t RoadGraph::NearestNode(float x, float y, float radius) const { return NearestInCells(x, y, radius, false); }

int32_t RoadGraph::NearestNodeInComponent(float x, float y, float radius) const {
  if (components.empty()) return -1;
  return NearestInCells(x, y, radius, true);
}

int32_t RoadGraph::NearestNodeAnywhere(float x, float y) const {
  int32_t best = -1;
  float bestSq = std::numeric_limits<float>::infinity();
  for (size_t i = 0; i < nodes.size(); ++i) {
    const float d = DistanceSq(nodes[i].x, nodes[i].y, x, y);
    if (bestSq > d) {
      best = static_cast<int32_t>(i);
      bestSq = d;
    }
  }
  return best;
}

// [SECTION] A*

std::vector<int32_t> RoadGraph::AStar(float fromX, float fromY, float toX, float toY, float r, bool fallback,
                                      float arrive) const {
  int32_t start = NearestNode(fromX, fromY, r);
  int32_t goal = NearestNode(toX, toY, r);
  if (fallback) {
    if (goal < 0) goal = NearestNodeAnywhere(toX, toY);
    if (start < 0) start = NearestNodeAnywhere(fromX, fromY);
  }
  if (start < 0 || goal < 0) return {};

  // An island cut off from the main network would end the route at its own edge: move the
  // ends onto the main component when it has a node reasonably near.
  if (!components.empty()) {
    if (components[start] != mainComponent) {
      const int32_t moved = NearestNodeInComponent(fromX, fromY, 4 * r);
      if (moved >= 0) start = moved;
    }
    if (components[goal] != mainComponent) {
      const int32_t moved = NearestNodeInComponent(toX, toY, 4 * r);
      if (moved >= 0) goal = moved;
    }
  }
  if (start == goal) return {start};

  const size_t count = nodes.size();
  const RoadNode& goalNode = nodes[goal];
  auto heuristic = [&](int32_t n) {
    if (arrive > 0) {
      const double d = std::sqrt(static_cast<double>(DistanceSq(nodes[n].x, nodes[n].y, toX, toY)));
      return static_cast<float>(std::max(0.0, d - arrive));
    }
    return static_cast<float>(std::sqrt(static_cast<double>(DistanceSq(nodes[n].x, nodes[n].y, goalNode.x, goalNode.y))));
  };

  std::vector<float> cost(count, std::numeric_limits<float>::infinity());
  std::vector<int32_t> parent(count, -1);
  std::vector<bool> closed(count, false);
  using Entry = std::pair<float, int32_t>;
  // Ordered by f alone; a node may sit in the heap more than once, its stale entries are
  // skipped when they come out (cheaper than decreasing keys).
  auto byF = [](const Entry& a, const Entry& b) { return a.first > b.first; };
  std::priority_queue<Entry, std::vector<Entry>, decltype(byF)> open(byF);
  cost[start] = 0;
  open.push({heuristic(start), start});
  const float arriveSq = arrive * arrive;

  while (!open.empty()) {
    const int32_t k = open.top().second;
    open.pop();
    if (closed[k]) continue;
    closed[k] = true;
    const RoadNode& node = nodes[k];
    if (arrive > 0 && arriveSq >= DistanceSq(node.x, node.y, toX, toY)) {
      goal = k;
      break;
    }
    if (k == goal) break;
    for (uint32_t i = 0; i < node.linkCount; ++i) {
      const int64_t e = static_cast<int64_t>(node.firstLink) + i;
      if (e < 0) continue;  // a negative first link would read before the list
      if (e >= static_cast<int64_t>(links.size())) break;
      const int32_t n = links[static_cast<size_t>(e)];
      if (n < 0 || static_cast<size_t>(n) >= count || closed[n]) continue;
      const float step =
          static_cast<float>(std::sqrt(static_cast<double>(DistanceSq(nodes[n].x, nodes[n].y, node.x, node.y))));
      const float c = cost[k] + step;
      if (c < cost[n]) {
        cost[n] = c;
        parent[n] = k;
        open.push({c + heuristic(n), n});
      }
    }
  }

  if (!closed[goal]) {
    if (!fallback) return {};
    // The goal cannot be reached: end at the searched node nearest to it.
    int32_t nearest = -1;
    float nearestSq = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < count; ++i) {
      if (!closed[i]) continue;
      const float d = DistanceSq(nodes[i].x, nodes[i].y, goalNode.x, goalNode.y);
      if (nearestSq > d) {
        nearest = static_cast<int32_t>(i);
        nearestSq = d;
      }
    }
    if (nearest < 0) return {};
    goal = nearest;
  }

  std::vector<int32_t> chain;
  for (int32_t n = goal; n >= 0 && chain.size() <= count; n = parent[n]) {
    chain.push_back(n);
    if (n == start) break;
  }
  if (chain.back() != start) return {};
  std::reverse(chain.begin(), chain.end());
  return chain;
}

// [SECTION] The lane-centred path

std::vector<float> RoadGraph::BuildPath(float fromX, float fromY, float toX, float toY, float r, bool fallback,
                                        float arrive) const {
  const std::vector<int32_t> route = AStar(fromX, fromY, toX, toY, r, fallback, arrive);
  const size_t n = route.size();
  if (n == 0) return {};

  // Direction of travel at each node: the mean of the unit vectors of its two segments; the
  // road's own direction where the path gives none (a lone node, doubled points).
  std::vector<float> dirX(n), dirY(n), offset(n);
  for (size_t i = 0; i < n; ++i) {
    const RoadNode& node = nodes[route[i]];
    float tx = 0, ty = 0;
    auto addUnit = [&](const RoadNode& a, const RoadNode& b) {
      const float dx = b.x - a.x, dy = b.y - a.y;
      const double length = std::sqrt(static_cast<double>(dx * dx + dy * dy));
      if (length > 0.001) {
        tx += static_cast<float>(dx / length);
        ty += static_cast<float>(dy / length);
      }
    };
    if (i > 0) addUnit(nodes[route[i - 1]], node);
    if (i + 1 < n) addUnit(node, nodes[route[i + 1]]);
    const double t = std::sqrt(static_cast<double>(tx * tx + ty * ty));
    if (t > 0.001) {
      dirX[i] = static_cast<float>(tx / t);
      dirY[i] = static_cast<float>(ty / t);
    } else {
      dirX[i] = node.dirX;
      dirY[i] = node.dirY;
    }

    // Lanes from the middle: a two-way road keeps right of its median, a one-way road is
    // driven in the middle of its lanes.
    float m;
    if (node.backwardLanes == 0) {
      m = 0.5f - 0.5f * node.forwardLanes;
    } else if (node.forwardLanes == 0) {
      m = 0.5f - 0.5f * node.backwardLanes;
    } else {
      m = node.medianWidth * 16.0f * 0.0115741f + 0.5f;
    }
    offset[i] = m * kLaneWidth;
  }

  if (n > 2) {
    std::vector<float> previous(n);
    for (int pass = 0; pass < kOffsetSmoothingPasses; ++pass) {
      previous = offset;
      for (size_t i = 1; i + 1 < n; ++i) offset[i] = (2 * previous[i] + previous[i - 1] + previous[i + 1]) * 0.25f;
    }
  }

  std::vector<float> path;
  path.reserve(n * 3);
  for (size_t i = 0; i < n; ++i) {
    const RoadNode& node = nodes[route[i]];
    path.push_back(node.x + offset[i] * dirY[i]);  // a positive offset lies right of travel
    path.push_back(node.y - offset[i] * dirX[i]);
    path.push_back(node.z);
  }
  return path;
}

}  // namespace radar3d
