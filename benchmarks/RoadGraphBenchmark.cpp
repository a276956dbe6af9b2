// Path finding and nearest-node queries on a road network of the size a whole map would
// have: a 250 x 200 grid of 50,000 nodes 25 units apart, jittered, with a tenth of its
// roads missing so that A* has to find its way round. Each query's answer is worked out
// once before the timing; every timed one must give it again.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "radar3d/RoadGraph.h"

namespace {

constexpr int kColumns = 250;
constexpr int kRows = 200;
constexpr float kSpacing = 25.0f;
// The spans come to 6250 by 5000, but the last column lies one spacing short of the far edge:
// before jitter, nodes run from -3125 to 3100 in x and from -2500 to 2475 in y.
constexpr float kSpanX = kColumns * kSpacing;
constexpr float kSpanY = kRows * kSpacing;

// The graph is filled on the first call and shared by every benchmark after that. The fixed seed
// gives each run the same jitter and the same missing roads, so changing the order of the random
// draws below changes the network.
radar3d::RoadGraph& Network() {
  static radar3d::RoadGraph graph;
  if (graph.IsReady()) return graph;
  std::mt19937 random(20240611);
  std::uniform_real_distribution<float> jitter(-5.0f, 5.0f);
  std::bernoulli_distribution missing(0.1);

  const int count = kColumns * kRows;
  std::vector<radar3d::RoadNode> nodes(count);
  // Sized for all nodes up front, since a road is also added to its right or lower neighbour
  // before the loops reach that node.
  std::vector<std::vector<int32_t>> adjacent(count);
  auto index = [](int column, int row) { return row * kColumns + column; };
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      radar3d::RoadNode& n = nodes[index(column, row)];
      // Centred on the origin, so half the cells have negative numbers, as on the game's map.
      n.x = column * kSpacing - kSpanX / 2 + jitter(random);
      n.y = row * kSpacing - kSpanY / 2 + jitter(random);
      n.z = 10;
      n.forwardLanes = 1;
      n.backwardLanes = 1;
      // Each cell decides only on its roads to the next column and the next row, so a road is
      // drawn for once and then entered both ways. The edge test comes first, so no number is
      // drawn where there is no neighbour.
      if (column + 1 < kColumns && !missing(random)) {
        adjacent[index(column, row)].push_back(index(column + 1, row));
        adjacent[index(column + 1, row)].push_back(index(column, row));
      }
      if (row + 1 < kRows && !missing(random)) {
        adjacent[index(column, row)].push_back(index(column, row + 1));
        adjacent[index(column, row + 1)].push_back(index(column, row));
      }
    }
  }
  // The lists are laid end to end, each node keeping its offset and count: if node 0 has 2 links,
  // it holds entries 0 and 1, and node 1 starts at 2.
  std::vector<int32_t> links;
  for (int i = 0; i < count; ++i) {
    nodes[i].firstLink = static_cast<int32_t>(links.size());
    nodes[i].linkCount = static_cast<uint16_t>(adjacent[i].size());
    links.insert(links.end(), adjacent[i].begin(), adjacent[i].end());
  }
  graph.Fill(std::move(nodes), std::move(links));
  return graph;
}

struct Trip {
  float fromX, fromY, toX, toY;
};

// Trips of about the given length in random directions, starting anywhere on the map.
std::vector<Trip> Trips(float length) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> x(-kSpanX / 2, kSpanX / 2), y(-kSpanY / 2, kSpanY / 2);
  std::uniform_real_distribution<float> angle(0, 6.2831853f);
  std::vector<Trip> trips;
  while (trips.size() < 64) {
    const float fx = x(random), fy = y(random), a = angle(random);
    const float tx = fx + length * std::cos(a), ty = fy + length * std::sin(a);
    // A trip that leaves the map is drawn again, so the length must fit: past the map's diagonal,
    // about 8004, no trip would ever be accepted and the loop would not end.
    if (tx < -kSpanX / 2 || tx > kSpanX / 2 || ty < -kSpanY / 2 || ty > kSpanY / 2) continue;
    trips.push_back({fx, fy, tx, ty});
  }
  return trips;
}

void BM_RoadGraph_FindPath(benchmark::State& state) {
  radar3d::RoadGraph& graph = Network();
  const std::vector<Trip> trips = Trips(static_cast<float>(state.range(0)));
  std::vector<float> path;
  std::vector<size_t> lengths;  // each trip's path, as long as it comes out
  for (const Trip& t : trips) {
    graph.FindPath(t.fromX, t.fromY, t.toX, t.toY, path);
    lengths.push_back(path.size());
  }
  // Drops the last untimed path, so the timed loop starts with no points left over.
  path.clear();
  size_t i = 0, points = 0, same = 0;
  for (auto _ : state) {
    const Trip& t = trips[i % trips.size()];
    graph.FindPath(t.fromX, t.fromY, t.toX, t.toY, path);
    // The trip and its expected size use the same i, which moves on only here. Sizes are compared,
    // not the points themselves.
    same += path.size() == lengths[i++ % trips.size()];
    // A point takes three floats of the path.
    points += path.size() / 3;
  }
  state.counters["points"] = benchmark::Counter(static_cast<double>(points), benchmark::Counter::kAvgIterations);
  // Two empty paths also compare equal, so a run that found no points at all is failed separately.
  if (points == 0 || same != i) state.SkipWithError("a search did not find its trip's path");
}
BENCHMARK(BM_RoadGraph_FindPath)->Arg(500)->Arg(2000)->Arg(6000)->Unit(benchmark::kMillisecond);

// Corner to corner of the whole map: the longest search there is.
void BM_RoadGraph_AStarAcrossTheMap(benchmark::State& state) {
  radar3d::RoadGraph& graph = Network();
  const auto across = [&graph] {
    // The goal is one spacing inside the span, at (3100, 2475), where the last node stands before
    // jitter.
    return graph.AStar(-kSpanX / 2, -kSpanY / 2, kSpanX / 2 - kSpacing, kSpanY / 2 - kSpacing, 60, true, 20);
  };
  const size_t length = across().size();
  uint64_t same = 0;
  for (auto _ : state) same += across().size() == length;
  if (length == 0 || same != static_cast<uint64_t>(state.iterations())) state.SkipWithError("a search did not cross the map");
}
BENCHMARK(BM_RoadGraph_AStarAcrossTheMap)->Unit(benchmark::kMillisecond);

// The seed is fixed, so both nearest-node benchmarks ask about the same 1024 places.
std::vector<std::pair<float, float>> Places() {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> x(-kSpanX / 2, kSpanX / 2), y(-kSpanY / 2, kSpanY / 2);
  std::vector<std::pair<float, float>> places(1024);
  for (auto& p : places) p = {x(random), y(random)};
  return places;
}

void BM_RoadGraph_NearestNode(benchmark::State& state) {
  radar3d::RoadGraph& graph = Network();
  const std::vector<std::pair<float, float>> places = Places();
  const float radius = static_cast<float>(state.range(0));
  std::vector<int32_t> nearest;
  // Even at the far corner, (3125, 2500), the last node is at most 30 away on each axis, some 42
  // in all, so the smaller radius of 60 still reaches a node.
  for (const auto& [x, y] : places) nearest.push_back(graph.NearestNode(x, y, radius));
  size_t i = 0, same = 0;
  for (auto _ : state) {
    const auto& [x, y] = places[i % places.size()];
    same += graph.NearestNode(x, y, radius) == nearest[i++ % places.size()];
  }
  if (same != i) state.SkipWithError("a query did not find its place's node");
}
BENCHMARK(BM_RoadGraph_NearestNode)->Arg(60)->Arg(240);

void BM_RoadGraph_NearestNodeAnywhere(benchmark::State& state) {
  radar3d::RoadGraph& graph = Network();
  const std::vector<std::pair<float, float>> places = Places();
  std::vector<int32_t> nearest;
  for (const auto& [x, y] : places) nearest.push_back(graph.NearestNodeAnywhere(x, y));
  size_t i = 0, same = 0;
  for (auto _ : state) {
    const auto& [x, y] = places[i % places.size()];
    same += graph.NearestNodeAnywhere(x, y) == nearest[i++ % places.size()];
  }
  // The untimed answers must hold no -1, and the timed ones must equal them, so together the
  // checks rule out a -1 in the loop.
  if (same != i || std::count(nearest.begin(), nearest.end(), -1) != 0) state.SkipWithError("a query did not find its place's node");
}
BENCHMARK(BM_RoadGraph_NearestNodeAnywhere)->Unit(benchmark::kMicrosecond);

}  // namespace
