#pragma once
// Pictures of flight paths over the playfield: the nodes numbered, fire orders
// ringed, branches dashed with their gate, and the traced flight of an enemy with its shots.
// Several paths make a grid of panels with one view, so that they compare.

#include <cstdint>
#include <string>
#include <vector>

#include "base/playfield_size.h"
#include "flight.h"
#include "gfx/platform.h"

struct CPathNode;

constexpr uint32_t kOutsideColour = 0xFF1C1C22;    // around the playfield
constexpr uint32_t kPlayfieldColour = 0xFF0E2238;  // the playfield
constexpr uint32_t kGridColour = 0xFF16304A;       // its 16-pixel tile grid
constexpr uint32_t kBorderColour = 0xFF5A7AA8;     // its edge
constexpr uint32_t kSegmentColour = 0xFF9098A8;    // from a node to the next in the file
constexpr uint32_t kBranchColour = 0xFFFFA030;     // from a node to its branch target
constexpr uint32_t kFlightColour = 0xFF40E070;     // the traced flight
constexpr uint32_t kSecondColour = 0xFFB0FFB8;     // a dot on the flight every second
constexpr uint32_t kNodeColour = 0xFFFFFFFF;       // a node
constexpr uint32_t kFirstNodeColour = 0xFF60C0FF;  // the first node, where enemies start
constexpr uint32_t kFireColour = 0xFFFF4040;       // the ring of a node that fires, and shots
constexpr uint32_t kTitleColour = 0xFFE8E8E8;
constexpr uint32_t kTitleBarColour = 0xFF000000;

struct CPathPanel {
  std::string title;  // path name and what flew it
  const CPathNode* first = nullptr;
  CFlight flight;
};

// World coordinates shown and how they map to the picture.
struct CPictureView {
  double left = 0.0;
  double top = 0.0;
  double right = kPlayfieldWidth;
  double bottom = kPlayfieldHeight;
  int32_t scale = 2;
};

// The playfield and every node of the panels, with a margin, within reason.
CPictureView viewFor(const std::vector<CPathPanel>& panels, int32_t scale);
int32_t panelWidth(const CPictureView& view);
int32_t panelHeight(const CPictureView& view);  // the title bar included
// The picture pixel of a world point in the panel at (column, row) of the grid.
IntPair pictureAt(const CPictureView& view, int32_t column, int32_t row, double x, double y);
// The picture; columns panels to a row. Null when it would be too large to make.
PlatImage* drawPathPicture(const std::vector<CPathPanel>& panels, const CPictureView& view,
                           int32_t columns);
