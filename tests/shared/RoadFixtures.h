// A road for the tests, filled into the one road graph of the run: nodes through the given
// points, each joined to the one before and the one after, one lane one way, so that a path
// found along it runs on the node line. The native suite's navigation games and the
// Windows capture test both drive the route search over such roads.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "radar3d/RoadGraph.h"
#include "radar3d/RouteGeometry.h"

namespace testsupport {

// False when the graph refuses the network (a point not finite).
inline bool FillRoadThrough(const std::vector<radar3d::Point3>& points) {
  std::vector<radar3d::RoadNode> nodes;
  std::vector<int32_t> links;
  for (size_t i = 0; i < points.size(); ++i) {
    radar3d::RoadNode node;
    node.x = points[i].x;
    node.y = points[i].y;
    node.z = points[i].z;
    node.forwardLanes = 1;
    node.firstLink = static_cast<int32_t>(links.size());
    if (i > 0) links.push_back(static_cast<int32_t>(i - 1));
    if (i + 1 < points.size()) links.push_back(static_cast<int32_t>(i + 1));
    node.linkCount = static_cast<uint16_t>(links.size() - static_cast<size_t>(node.firstLink));
    nodes.push_back(node);
  }
  return radar3d::RoadGraph::Get().Fill(std::move(nodes), std::move(links));
}

}  // namespace testsupport
