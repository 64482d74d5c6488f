/*
 * Draws paths as a grid of equal panels that share one view, so a world point falls at the same
 * place in each of them. viewFor chooses the part of the world to show, and drawPathPicture makes
 * one image from it and paints every panel in layers: playfield, links, flight, nodes and title.
 * The layers and pictureAt all go through Panel's px and py to get from world to picture
 * coordinates. Later layers cover earlier ones, so the order of the calls decides what stays
 * visible.
 */
#include "path_picture.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "canvas.h"
#include "paths/path_node.h"

namespace {

constexpr double kMargin = 16.0;
// Nodes further out than this are left out of the view, and drawn on its edge.
constexpr double kMaxOutside = 128.0;
// 67,108,864 pixels, for instance 8192 x 8192; a picture of exactly this size is still made.
constexpr int64_t kMaxPicturePixels = int64_t{1} << 26;

int32_t textScale(const CPictureView& view) {
  return view.scale >= 3 ? 2 : 1;
}

// The title starts 3 pixels down, which leaves 3 above and 3 below letters of 8 pixels times the
// text scale: 14 in all at view scale 2, 22 at scale 3.
int32_t titleHeight(const CPictureView& view) {
  return 8 * textScale(view) + 6;
}

// One cell of the grid. The view is held by reference and must outlive the panel.
struct Panel {
  PlatImage* image;
  const CPictureView& view;
  int32_t column;
  int32_t row;

  // Points outside the view are pulled in to its edge, where they show, and every line stays
  // short and every pixel position a small number.
  double pulledIn(double v, double low, double high) const {
    // clamp would hand a NaN back unchanged, and turning that into an integer pixel is undefined.
    if (std::isnan(v)) return low;
    // The high edge is exclusive, so the last place is one picture pixel inside it: with a view
    // from 0 to 400 at scale 2, x = 500 becomes 399.5, which is pixel 799 of 800.
    return std::clamp(v, low, high - 1.0 / view.scale);
  }
  double px(double x) const {
    return column * panelWidth(view) +
           (pulledIn(x, view.left, view.right) - view.left) * view.scale;
  }
  double py(double y) const {
    return row * panelHeight(view) + titleHeight(view) +
           (pulledIn(y, view.top, view.bottom) - view.top) * view.scale;
  }
};

void drawPlayfield(const Panel& p) {
  const CPictureView& v = p.view;
  const auto x0 = static_cast<int32_t>(p.px(v.left)), y0 = static_cast<int32_t>(p.py(v.top));
  platFillBox(p.image, x0, y0, x0 + panelWidth(v) - 1,
              y0 + static_cast<int32_t>((v.bottom - v.top) * v.scale) - 1, kOutsideColour);
  // viewFor leaves at least 16 units around the playfield, so pulledIn does not shift these edges.
  // The 1 taken off right and bottom makes them the last pixels inside, since the box includes its
  // corners.
  const auto left = static_cast<int32_t>(p.px(0)), top = static_cast<int32_t>(p.py(0));
  const auto right = static_cast<int32_t>(p.px(kPlayfieldWidth)) - 1;
  const auto bottom = static_cast<int32_t>(p.py(kPlayfieldHeight)) - 1;
  platFillBox(p.image, left, top, right, bottom, kPlayfieldColour);
  for (double x = 16; x < kPlayfieldWidth; x += 16) {
    drawLine(p.image, p.px(x), top, p.px(x), bottom, kGridColour, 1, 0);
  }
  for (double y = 16; y < kPlayfieldHeight; y += 16) {
    drawLine(p.image, left, p.py(y), right, p.py(y), kGridColour, 1, 0);
  }
  for (const auto& [x1, y1, x2, y2] : {std::array<int32_t, 4>{left, top, right, top},
                                       std::array<int32_t, 4>{left, bottom, right, bottom},
                                       std::array<int32_t, 4>{left, top, left, bottom},
                                       std::array<int32_t, 4>{right, top, right, bottom}}) {
    platFillBox(p.image, x1, y1, x2, y2, kBorderColour);
  }
}

// The gate and what the branch does to the variable: gate 3 adding 1 gives "<3 +1", adding -2
// gives "<3 -2" with the sign from to_string, and setting 5 gives "<3 =5". Setting wins when both
// flags are -1.
std::string branchLabel(const CPathNode& node) {
  std::string label = "<" + std::to_string(node.altgate);
  if (node.setBranchVar == -1) {
    label += " =" + std::to_string(node.branchValue);
  } else if (node.incBranchVar == -1) {
    label += (node.branchValue < 0 ? " " : " +") + std::to_string(node.branchValue);
  }
  return label;
}

// Two passes over the nodes, so that no segment is painted over a branch or its label.
void drawLinks(const Panel& p, const CPathNode* first) {
  const double width = std::max(1.0, p.view.scale / 2.0);
  const double arrow = 3.0 * p.view.scale;
  for (const CPathNode* node = first; node; node = node->next) {
    if (const CPathNode* next = node->next) {
      const double x0 = p.px(node->x), y0 = p.py(node->y), x1 = p.px(next->x), y1 = p.py(next->y);
      drawLine(p.image, x0, y0, x1, y1, kSegmentColour, width, 0);
      drawArrowHead(p.image, (x0 + x1) / 2, (y0 + y1) / 2, x1 - x0, y1 - y0, arrow, kSegmentColour,
                    width);
    }
  }
  const int32_t ts = textScale(p.view);
  for (const CPathNode* node = first; node; node = node->next) {
    // A negative gate means that the node has no branch, the same test as takesBranch in
    // path_walk.cpp.
    if (node->altgate < 0) continue;
    const double x0 = p.px(node->x), y0 = p.py(node->y);
    std::string label = branchLabel(*node);
    double lx = x0, ly = y0;
    if (const CPathNode* target = node->altNode) {
      // Bowed to one side, so that a branch back along a segment stays visible.
      const double x1 = p.px(target->x), y1 = p.py(target->y);
      const double mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
      const double len = std::hypot(x1 - x0, y1 - y0);
      // The bend is a fifth of the length, capped at 12 world units. From (0, 0) to (100, 0) at
      // scale 2 it is 20 and the middle moves to (50, 20); the way back bends to (50, -20), so a
      // pair of opposite branches stays apart.
      const double bow = std::min(len * 0.2, 12.0 * p.view.scale);
      // A branch to its own node has length 0 and gets no bend, which avoids dividing by zero.
      const double nx = len > 0 ? -(y1 - y0) / len : 0, ny = len > 0 ? (x1 - x0) / len : 0;
      const double cx = mx + nx * bow, cy = my + ny * bow;
      drawLine(p.image, x0, y0, cx, cy, kBranchColour, width, 3 * p.view.scale);
      drawLine(p.image, cx, cy, x1, y1, kBranchColour, width, 3 * p.view.scale);
      drawArrowHead(p.image, cx, cy, x1 - x0, y1 - y0, arrow, kBranchColour, width);
      lx = cx;
      ly = cy;
    } else {
      label += " end";
    }
    drawLabel(p.image, static_cast<int32_t>(lx) + 3, static_cast<int32_t>(ly) + 3, label,
              kBranchColour, ts);
  }
}

void drawFlight(const Panel& p, const CFlight& flight) {
  const double frames = flight.frameTime;
  for (size_t i = 1; i < flight.centres.size(); ++i) {
    drawLine(p.image, p.px(flight.centres[i - 1].x), p.py(flight.centres[i - 1].y),
             p.px(flight.centres[i].x), p.py(flight.centres[i].y), kFlightColour, 1, 0);
  }
  // A dot each second shows the speed along the way.
  const double dot = std::max(1.5, p.view.scale * 0.75);
  if (frames > 0) {
    for (size_t i = 0; i < flight.centres.size(); ++i) {
      const double t = static_cast<double>(i) * frames;
      // True in the first frame at or past a whole second: at 0.013 s a frame, frame 76 is at
      // 0.988 and frame 77 at 1.001, so frame 77 gets the dot.
      if (i > 0 && std::floor(t) != std::floor(t - frames)) {
        fillDisc(p.image, p.px(flight.centres[i].x), p.py(flight.centres[i].y), dot, kSecondColour);
      }
    }
  }
  const double half = p.view.scale;
  for (const Vec2& shot : flight.shots) {
    const double x = p.px(shot.x), y = p.py(shot.y);
    drawLine(p.image, x - half, y - half, x + half, y + half, kFireColour, 1, 0);
    drawLine(p.image, x - half, y + half, x + half, y - half, kFireColour, 1, 0);
  }
}

void drawNodes(const Panel& p, const CPathNode* first) {
  const double radius = 1.0 + p.view.scale;
  const int32_t ts = textScale(p.view);
  for (const CPathNode* node = first; node; node = node->next) {
    const double x = p.px(node->x), y = p.py(node->y);
    if (node->fire == -1)
      drawRing(p.image, x, y, radius + 1.5 * p.view.scale, p.view.scale, kFireColour);
    fillDisc(p.image, x, y, radius, node == first ? kFirstNodeColour : kNodeColour);
    const std::string number = std::to_string(node->name);
    const int32_t lx = static_cast<int32_t>(x + radius) + 2 * p.view.scale;
    const int32_t ly = static_cast<int32_t>(y - radius) - 8 * ts;
    // The dark box keeps the number readable over lines and grid, which are already painted by
    // now.
    platFillBox(p.image, lx - 1, ly - 1, lx + labelWidth(number, ts), ly + 8 * ts, kTitleBarColour);
    drawLabel(p.image, lx, ly, number, node == first ? kFirstNodeColour : kNodeColour, ts);
  }
}

}  // namespace

// Starts from the playfield itself and only grows, so the whole field is in view even when there
// are no nodes. The scale is held between 1 and 8.
CPictureView viewFor(const std::vector<CPathPanel>& panels, int32_t scale) {
  CPictureView view;
  view.scale = std::clamp(scale, 1, 8);
  double left = 0, top = 0, right = kPlayfieldWidth, bottom = kPlayfieldHeight;
  for (const CPathPanel& panel : panels) {
    for (const CPathNode* node = panel.first; node; node = node->next) {
      // A single infinite coordinate would push the view out to its limit on that side.
      if (!std::isfinite(node->x) || !std::isfinite(node->y)) continue;
      left = std::min(left, node->x);
      right = std::max(right, node->x);
      top = std::min(top, node->y);
      bottom = std::max(bottom, node->y);
    }
  }
  auto outward = [](double v, double lo, double hi) { return std::clamp(v, lo, hi); };
  // Adds the margin, limits it, then rounds outward to a multiple of 8: a node at x = -30 gives
  // -46 and then -48, one at -500 gives -128. Whole multiples also make every panel a whole number
  // of pixels, so the casts in panelWidth and panelHeight lose nothing.
  view.left = std::floor(outward(left - kMargin, -kMaxOutside, 0.0) / 8) * 8;
  view.top = std::floor(outward(top - kMargin, -kMaxOutside, 0.0) / 8) * 8;
  view.right =
      std::ceil(outward(right + kMargin, kPlayfieldWidth, kPlayfieldWidth + kMaxOutside) / 8) * 8;
  view.bottom =
      std::ceil(outward(bottom + kMargin, kPlayfieldHeight, kPlayfieldHeight + kMaxOutside) / 8) *
      8;
  return view;
}

int32_t panelWidth(const CPictureView& view) {
  return static_cast<int32_t>((view.right - view.left) * view.scale);
}

int32_t panelHeight(const CPictureView& view) {
  return static_cast<int32_t>((view.bottom - view.top) * view.scale) + titleHeight(view);
}

IntPair pictureAt(const CPictureView& view, int32_t column, int32_t row, double x, double y) {
  // px and py never touch the image, so an empty one is enough here.
  PlatImage none;
  const Panel p{&none, view, column, row};
  return IntPair(static_cast<int32_t>(std::floor(p.px(x))),
                 static_cast<int32_t>(std::floor(p.py(y))));
}

// Also null when there are no panels or the image cannot be created. The caller releases the
// result with platDestroyImage.
PlatImage* drawPathPicture(const std::vector<CPathPanel>& panels, const CPictureView& view,
                           int32_t columns) {
  if (panels.empty()) return nullptr;
  columns = std::clamp(columns, 1, static_cast<int32_t>(panels.size()));
  // Rounded up, so that a part-filled last row counts: 7 panels in 3 columns need 3 rows.
  const auto rows = static_cast<int32_t>((panels.size() + columns - 1) / columns);
  // Computed in 64 bits, so the size is checked before it is narrowed for platCreateImage.
  const int64_t width = int64_t{panelWidth(view)} * columns;
  const int64_t height = int64_t{panelHeight(view)} * rows;
  if (width * height > kMaxPicturePixels) return nullptr;
  PlatImage* image =
      platCreateImage(static_cast<int32_t>(width), static_cast<int32_t>(height), kTitleBarColour);
  if (!image) return nullptr;
  const int32_t ts = textScale(view);
  for (size_t i = 0; i < panels.size(); ++i) {
    const CPathPanel& panel = panels[i];
    const Panel p{image, view, static_cast<int32_t>(i) % columns,
                  static_cast<int32_t>(i) / columns};
    drawPlayfield(p);
    drawLinks(p, panel.first);
    drawFlight(p, panel.flight);
    drawNodes(p, panel.first);
    // A title too long for the large letters gets the small ones, then is cut.
    const int32_t room = panelWidth(view) - 8;
    const int32_t titleScale = labelWidth(panel.title, ts) <= room ? ts : 1;
    // A letter takes 8 pixels times the scale: room for 200 pixels holds 12 large letters or 25
    // small ones.
    const size_t fits = static_cast<size_t>(std::max(0, room / (8 * titleScale)));
    drawLabel(image, p.column * panelWidth(view) + 4, p.row * panelHeight(view) + 3,
              panel.title.substr(0, fits), kTitleColour, titleScale);
  }
  return image;
}
