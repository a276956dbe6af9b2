// The road graph: its cell index, nearest-node queries, A* and the lane-centred path, on
// small hand-made graphs.
#include "radar3d/RoadGraph.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using radar3d::RoadGraph;
using radar3d::RoadNode;

// A node of a one-lane one-way road: the path runs on the node line.
RoadNode RoadGraphAt(float x, float y, float z = 0) {
  RoadNode n;
  n.x = x;
  n.y = y;
  n.z = z;
  n.forwardLanes = 1;
  return n;
}

// Builds the link list from undirected edges.
void Fill(RoadGraph& graph, std::vector<RoadNode> nodes, const std::vector<std::pair<int, int>>& edges,
          std::vector<int32_t> components = {}, int32_t mainComponent = 0) {
  std::vector<std::vector<int32_t>> adjacent(nodes.size());
  for (const auto& [a, b] : edges) {
    adjacent[a].push_back(b);
    adjacent[b].push_back(a);
  }
  std::vector<int32_t> links;
  for (size_t i = 0; i < nodes.size(); ++i) {
    nodes[i].firstLink = static_cast<int32_t>(links.size());
    nodes[i].linkCount = static_cast<uint16_t>(adjacent[i].size());
    links.insert(links.end(), adjacent[i].begin(), adjacent[i].end());
  }
  ASSERT_TRUE(graph.Fill(std::move(nodes), std::move(links), std::move(components), mainComponent));
}

TEST(RoadGraph, CellKeysPackSignedCellsIntoHighAndLowWords) {
  struct Case {
    float x, y;
    uint64_t key;
  };
  for (const Case& c : {Case{50, 50, 0}, Case{99.9f, 0, 0}, Case{100, 250, 0x0000000100000002ull},
                        Case{-0.5f, -50, 0xFFFFFFFFFFFFFFFFull}, Case{-100, 150, 0xFFFFFFFF00000001ull},
                        Case{-100.5f, -0.01f, 0xFFFFFFFEFFFFFFFFull}, Case{3000, -3000, 0x0000001EFFFFFFE2ull}}) {
    EXPECT_EQ(RoadGraph::CellKey(c.x, c.y), c.key) << c.x << ", " << c.y;
  }
}

TEST(RoadGraph, NearestNodeFindsOnlyStrictlyInsideTheRadiusAcrossCells) {
  RoadGraph graph;
  EXPECT_EQ(graph.NearestNode(0, 0, 60), -1) << "empty graph";
  EXPECT_EQ(graph.NearestNodeAnywhere(0, 0), -1);
  Fill(graph, {RoadGraphAt(60, 0), RoadGraphAt(-30, -40), RoadGraphAt(-59.9f, 0), RoadGraphAt(500, 500)}, {});
  // From the origin: node 1 at 50 (in cell -1,-1), node 2 at 59.9, node 0 at exactly 60.
  EXPECT_EQ(graph.NearestNode(0, 0, 60), 1);
  EXPECT_EQ(graph.NearestNode(0, 0, 50), -1) << "node 1 lies at exactly the radius";
  EXPECT_EQ(graph.NearestNode(0, 0, 50.01f), 1);
  EXPECT_EQ(graph.NearestNode(30, 0, 30), -1) << "node 0 lies at exactly the radius";
  EXPECT_EQ(graph.NearestNode(30, 0, 30.01f), 0);
  EXPECT_EQ(graph.NearestNode(-99, 0, 60), 2);
  EXPECT_EQ(graph.NearestNode(300, 300, 60), -1);
  EXPECT_EQ(graph.NearestNodeAnywhere(300, 300), 3);
  EXPECT_EQ(graph.NearestNode(std::nanf(""), 0, 60), -1);
}

TEST(RoadGraph, NearestNodeWidensItsBlockOfCellsWithTheRadius) {
  RoadGraph graph;
  Fill(graph, {RoadGraphAt(230, 0), RoadGraphAt(-20, -235)}, {});
  // Two and three cells away: a radius of 240 searches a 7 x 7 block of cells.
  EXPECT_EQ(graph.NearestNode(0, 0, 240), 0);
  EXPECT_EQ(graph.NearestNode(0, 0, 60), -1);
  EXPECT_EQ(graph.NearestNode(-20, -10, 240), 1);
}

TEST(RoadGraph, NearestNodeInComponentSeesOnlyTheMainComponent) {
  RoadGraph graph;
  Fill(graph, {RoadGraphAt(10, 0), RoadGraphAt(40, 0)}, {}, {7, 3}, 3);
  EXPECT_EQ(graph.NearestNode(0, 0, 60), 0);
  EXPECT_EQ(graph.NearestNodeInComponent(0, 0, 60), 1);
  EXPECT_EQ(graph.NearestNodeInComponent(0, 0, 40), -1);
}

// Two roads from A (0,0) to D (300,0): through B (150,100) and through C (150,-20).
class SmallNetwork : public ::testing::Test {
 protected:
  void SetUp() override {
    Fill(graph_, {RoadGraphAt(0, 0), RoadGraphAt(150, 100), RoadGraphAt(150, -20), RoadGraphAt(300, 0), RoadGraphAt(100, -10)},
         {{0, 1}, {1, 3}, {0, 4}, {4, 2}, {2, 3}});
  }
  RoadGraph graph_;
};

TEST_F(SmallNetwork, AStarTakesTheUniqueShortestRoute) {
  EXPECT_EQ(graph_.AStar(0, 0, 300, 0, 60, false, 0), (std::vector<int32_t>{0, 4, 2, 3}));
  EXPECT_EQ(graph_.AStar(300, 0, 0, 0, 60, false, 0), (std::vector<int32_t>{3, 2, 4, 0}));
  EXPECT_EQ(graph_.AStar(5, 5, 5, 5, 60, false, 0), (std::vector<int32_t>{0})) << "one node";
}

TEST_F(SmallNetwork, FindPathNeedsARoadNearThePlayerAndTwoPoints) {
  std::vector<float> path = {1, 2, 3};
  EXPECT_TRUE(graph_.FindPath(0, 0, 300, 0, path));
  EXPECT_EQ(path.size(), 12u);
  EXPECT_FALSE(graph_.FindPath(0, 70, 300, 0, path)) << "no road within 60 units of the player";
  EXPECT_TRUE(path.empty());
  EXPECT_FALSE(graph_.FindPath(1, 1, 2, 2, path)) << "start and destination on one node";
  EXPECT_TRUE(path.empty());
}

TEST(RoadGraph, EmptyOrUnreadyGraphHasNoPath) {
  RoadGraph graph;
  std::vector<float> path;
  EXPECT_FALSE(graph.IsReady());
  EXPECT_FALSE(graph.IsLoading());
  EXPECT_FALSE(graph.FindPath(0, 0, 10, 10, path));
  EXPECT_TRUE(graph.AStar(0, 0, 10, 10, 60, true, 20).empty());
  EXPECT_FALSE(RoadGraph::Get().IsReady()) << "nothing fills the graph of the run";
}

TEST(RoadGraph, AStarEndsAtTheFirstNodeWithinTheArriveRadius) {
  RoadGraph graph;
  Fill(graph, {RoadGraphAt(0, 0), RoadGraphAt(100, 0), RoadGraphAt(130, 0)}, {{0, 1}, {1, 2}});
  // The destination's nearest node is 2, but node 1 lies within 20 units and is reached first.
  EXPECT_EQ(graph.AStar(0, 0, 118, 0, 60, false, 20), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(graph.AStar(0, 0, 118, 0, 60, false, 0), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(graph.AStar(0, 0, 120, 0, 60, false, 20), (std::vector<int32_t>{0, 1})) << "node 1 at exactly 20 units";
}

TEST(RoadGraph, DestinationOnAnIslandMovesToTheMainComponent) {
  // Main road 0-1-2 along y = 0; an island 3-4 at y = 200, unreachable.
  std::vector<RoadNode> nodes = {RoadGraphAt(0, 0), RoadGraphAt(100, 0), RoadGraphAt(200, 0), RoadGraphAt(190, 200), RoadGraphAt(300, 200)};
  RoadGraph withComponents;
  Fill(withComponents, nodes, {{0, 1}, {1, 2}, {3, 4}}, {0, 0, 0, 1, 1}, 0);
  // The island's node 3 is nearest the destination; node 2 of the main roads lies within 240.
  EXPECT_EQ(withComponents.AStar(0, 0, 190, 190, 60, true, 20), (std::vector<int32_t>{0, 1, 2}));

  // Without component numbers the goal stays on the island: the path ends at the searched
  // node nearest to it, or nowhere without the fallback.
  RoadGraph without;
  Fill(without, nodes, {{0, 1}, {1, 2}, {3, 4}});
  EXPECT_EQ(without.AStar(0, 0, 190, 190, 60, true, 20), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_TRUE(without.AStar(0, 0, 190, 190, 60, false, 20).empty());
  EXPECT_EQ(without.AStar(0, 0, 300, 210, 60, true, 0), (std::vector<int32_t>{0, 1, 2}));
}

TEST(RoadGraph, FallbackSnapsToTheNearestNodeAnywhere) {
  RoadGraph graph;
  Fill(graph, {RoadGraphAt(0, 0), RoadGraphAt(100, 0)}, {{0, 1}});
  EXPECT_EQ(graph.AStar(-500, 0, 900, 0, 60, true, 0), (std::vector<int32_t>{0, 1}));
  EXPECT_TRUE(graph.AStar(-500, 0, 900, 0, 60, false, 0).empty());
}

TEST(RoadGraph, LinksOutsideTheGraphAreSkipped) {
  std::vector<RoadNode> nodes = {RoadGraphAt(0, 0), RoadGraphAt(50, 0), RoadGraphAt(100, 0)};
  nodes[0].firstLink = 0;  // -1, 99, then the real neighbour 1
  nodes[0].linkCount = 3;
  nodes[1].firstLink = 3;  // 0, 2, then a count past the end of the list
  nodes[1].linkCount = 4;
  nodes[2].firstLink = -5;  // starts before the list: nothing usable
  nodes[2].linkCount = 6;
  RoadGraph graph;
  ASSERT_TRUE(graph.Fill(nodes, {-1, 99, 1, 0, 2}));
  EXPECT_EQ(graph.AStar(0, 0, 100, 0, 60, false, 0), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_TRUE(graph.AStar(100, 0, 0, 0, 60, false, 0).empty());
}

TEST(RoadGraph, RefusesANetworkItCannotIndex) {
  struct Case {
    const char* name;
    std::vector<RoadNode> nodes;
    std::vector<int32_t> components;
  };
  const float nan = std::nanf("");
  const float inf = INFINITY;
  const Case cases[] = {
      {"x not a number", {RoadGraphAt(0, 0), RoadGraphAt(nan, 0)}, {}},
      {"y not a number", {RoadGraphAt(0, 0), RoadGraphAt(0, nan)}, {}},
      {"z not a number", {RoadGraphAt(0, 0), RoadGraphAt(0, 0, nan)}, {}},
      {"y infinite", {RoadGraphAt(0, -inf)}, {}},
      {"z infinite", {RoadGraphAt(0, 0), RoadGraphAt(1, 0, inf)}, {}},
      {"a component list of the wrong length", {RoadGraphAt(0, 0), RoadGraphAt(1, 0)}, {0}},
  };
  for (const Case& c : cases) {
    RoadGraph graph;
    EXPECT_FALSE(graph.Fill(c.nodes, {}, c.components)) << c.name;
    EXPECT_FALSE(graph.IsReady()) << c.name;
    EXPECT_TRUE(graph.loadFailed) << c.name;
    EXPECT_TRUE(graph.Fill({RoadGraphAt(0, 0), RoadGraphAt(1, 0)}, {}, {0, 0})) << c.name;
    EXPECT_TRUE(graph.IsReady()) << c.name;
    EXPECT_FALSE(graph.loadFailed) << c.name;
  }
}

TEST(RoadGraph, PathKeepsToItsLane) {
  struct Case {
    const char* name;
    uint8_t forward, backward;
    float median;
    float side;  // to the right of travel, in units
  };
  const float twoWay = (2 * 16 * 0.0115741f + 0.5f) * 5.4f;
  for (const Case& c : {Case{"two-way, median 2", 2, 1, 2, twoWay}, Case{"two-way, no median", 1, 1, 0, 2.7f},
                        Case{"one-way, two lanes", 2, 0, 0, -2.7f}, Case{"one-way, one lane", 1, 0, 0, 0},
                        Case{"one-way against the node direction", 0, 3, 0, -5.4f}}) {
    std::vector<RoadNode> nodes = {RoadGraphAt(0, 0, 4), RoadGraphAt(100, 0, 6)};
    for (RoadNode& n : nodes) {
      n.forwardLanes = c.forward;
      n.backwardLanes = c.backward;
      n.medianWidth = c.median;
    }
    RoadGraph graph;
    Fill(graph, nodes, {{0, 1}});
    // Travelling along +x, the right of travel is -y.
    EXPECT_EQ(graph.BuildPath(0, 0, 100, 0, 60, false, 0), (std::vector<float>{0, -c.side, 4, 100, -c.side, 6}))
        << c.name;
  }
  EXPECT_NEAR(twoWay, 4.7f, 0.01f);
}

TEST(RoadGraph, LaneOffsetsAreSmoothedAlongThePath) {
  // A two-way node between two one-lane nodes: five passes halve its offset five times.
  std::vector<RoadNode> nodes = {RoadGraphAt(0, 0), RoadGraphAt(100, 0), RoadGraphAt(200, 0)};
  nodes[1].backwardLanes = 1;
  nodes[1].medianWidth = 2;
  RoadGraph graph;
  Fill(graph, nodes, {{0, 1}, {1, 2}});
  const std::vector<float> path = graph.BuildPath(0, 0, 200, 0, 60, false, 0);
  ASSERT_EQ(path.size(), 9u);
  const float middle = (2 * 16 * 0.0115741f + 0.5f) * 5.4f / 32;
  EXPECT_FLOAT_EQ(path[1], 0);
  EXPECT_NEAR(path[4], -middle, 1e-5f);
  EXPECT_FLOAT_EQ(path[7], 0);
}

TEST(RoadGraph, DirectionAtACornerIsTheMeanOfItsSegments) {
  // 0 -> 1 along +x, then 1 -> 2 along +y; every node two-way with 2.7 units to the right.
  std::vector<RoadNode> nodes = {RoadGraphAt(0, 0), RoadGraphAt(100, 0), RoadGraphAt(100, 100)};
  for (RoadNode& n : nodes) n.backwardLanes = 1;
  RoadGraph graph;
  Fill(graph, nodes, {{0, 1}, {1, 2}});
  const std::vector<float> path = graph.BuildPath(0, 0, 100, 100, 60, false, 0);
  ASSERT_EQ(path.size(), 9u);
  const float r = 2.7f / std::sqrt(2.0f);
  EXPECT_NEAR(path[0], 0, 1e-4f);
  EXPECT_NEAR(path[1], -2.7f, 1e-4f);
  EXPECT_NEAR(path[3], 100 + r, 1e-4f);  // the outside of the left turn
  EXPECT_NEAR(path[4], -r, 1e-4f);
  EXPECT_NEAR(path[6], 102.7f, 1e-4f);
  EXPECT_NEAR(path[7], 100, 1e-4f);
}

}  // namespace
