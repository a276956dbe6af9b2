// The road graph and its path finding: which road leads from the player to a destination.
// Road nodes with their links, a grid index of 100 x 100-unit cells for the nearest-node
// queries and optional connected-component numbers. A path is found with A* over the links,
// may end at any node within the arrive radius of the destination, and is handed back as a
// lane-centred polyline (x, y, z per point).
//
// The radar ships no road data: nothing in the plug-in fills the one graph of the run, so it
// stays not ready and every search answers at once that there is no path. Fill is the entry
// point for whoever brings a road network (and for the tests' small hand-made graphs).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace radar3d {

struct RoadNode {
  float x = 0, y = 0, z = 0;
  int32_t firstLink = 0;      // index of the node's first entry in links
  uint16_t linkCount = 0;     // consecutive entries in links
  float dirX = 1, dirY = 0;   // the road's own forward direction (unit vector)
  float medianWidth = 0;      // of a two-way road, for the sideways offset
  uint8_t forwardLanes = 0;   // lanes along dirX, dirY
  uint8_t backwardLanes = 0;  // lanes against it
};

struct RoadGraph {
  std::vector<RoadNode> nodes;   // index = node number
  std::vector<int32_t> links;    // neighbour node numbers, grouped per node
  std::unordered_map<uint64_t, std::vector<int32_t>> cells;  // cell key -> nodes in it
  std::vector<int32_t> components;  // per node; empty when unknown
  int32_t mainComponent = 0;        // the component routes should use
  // Read without the lock: set only once the graph is complete.
  std::atomic<bool> ready{false};
  std::atomic<bool> loading{false};
  std::atomic<bool> loadFailed{false};
  std::mutex lock;  // held for a whole path search and while the graph is filled

  // The one graph of the run, created empty.
  static RoadGraph& Get();

  // Cell x in the high 32 bits, cell y in the low 32 (two's complement), cells of 100 units.
  static uint64_t CellKey(float x, float y);

  // Takes a road network under the lock, indexes every node in its cell and sets ready last.
  // components is empty or has one entry per node. Refuses (false, one log line, loadFailed
  // set, the graph left as it was) a network with a non-finite position or a component list
  // of the wrong length.
  bool Fill(std::vector<RoadNode> nodes, std::vector<int32_t> links, std::vector<int32_t> components = {},
            int32_t mainComponent = 0);

  bool IsReady() const;
  bool IsLoading() const;  // being prepared and not failed

  // The route search's question: a road path of at least two points from a node within 60
  // units of the start, ending within 20 units of the destination where the roads allow.
  bool FindPath(float fromX, float fromY, float toX, float toY, std::vector<float>& path);

  // Nodes strictly nearer than radius; -1 when none. A node at exactly the radius is not found.
  int32_t NearestNode(float x, float y, float radius) const;
  int32_t NearestNodeAnywhere(float x, float y) const;
  int32_t NearestNodeInComponent(float x, float y, float radius) const;

  // Lane-centred polyline of the A* path, x, y, z per point; empty when there is none.
  std::vector<float> BuildPath(float fromX, float fromY, float toX, float toY, float snapRadius, bool allowFallback,
                               float arriveRadius) const;
  // Node numbers from start to end; empty when there is no path.
  std::vector<int32_t> AStar(float fromX, float fromY, float toX, float toY, float snapRadius, bool allowFallback,
                             float arriveRadius) const;

 private:
  int32_t NearestInCells(float x, float y, float radius, bool mainOnly) const;
};

}  // namespace radar3d
