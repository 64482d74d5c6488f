/*
 * Parses one four-node path, draws it in two panels side by side and checks pixels of the result.
 * The fixture builds path, panels, view and picture in that order, as each step needs the one
 * before. The tests compare the view's bounds and the node and ring colours with the path, then
 * decode the BMP and PNG encodings and match them with the drawing pixel by pixel.
 */
#include "path_picture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "gfx/bmp.h"
#include "image_file.h"
#include "paths/path_node.h"

namespace {

// Pixels lie row by row without padding, so (x, y) is at y * width + x. The point must be inside
// the image, as nothing here checks it.
uint32_t pixelAt(const PlatImage* image, IntPair at) {
  return image->pixels[static_cast<size_t>(at.y) * image->width + at.x] & 0xFFFFFF;
}

uint32_t rgb(uint32_t colour) {
  return colour & 0xFFFFFF;
}

// Each byte passes through uint8_t first, because plain char may be signed and 0x89 would then
// widen with its upper bits set. Bytes 00 00 01 2C give 300.
uint32_t readBe(const std::string& bytes, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3]));
}

class PathPictureTest : public testing::Test {
 protected:
  void SetUp() override {
    first_ = parsePath(
        "node\n\tname=1\n\tx=40\n\ty=60\n"
        "node\n\tname=2\n\tx=120\n\ty=130\n\tfire=true\n"
        "node\n\tname=3\n\tx=60\n\ty=200\n\taltgate=2\n\taltnext=2\n\tincbranchvar=1\n"
        "node\n\tname=4\n\tx=150\n\ty=300\n");
    panels_.resize(2);
    panels_[0].title = "first";
    panels_[0].first = first_;
    panels_[1].title = "second";
    panels_[1].first = first_;
    view_ = viewFor(panels_, 3);
    picture_ = drawPathPicture(panels_, view_, 2);
    ASSERT_NE(picture_, nullptr);
  }
  void TearDown() override {
    platDestroyImage(picture_);
    // Both panels point at these same nodes, so they are freed once.
    freePath(first_);
  }

  CPathNode* first_ = nullptr;
  std::vector<CPathPanel> panels_;
  CPictureView view_;
  PlatImage* picture_ = nullptr;
};

TEST_F(PathPictureTest, TheViewHoldsThePlayfieldAndEveryNode) {
  EXPECT_LE(view_.left, 0.0);
  EXPECT_LE(view_.top, 0.0);
  // The rightmost node is at x = 150, so this bound comes from the playfield; the 300 below is
  // node 4.
  EXPECT_GE(view_.right, 176.0);
  EXPECT_GE(view_.bottom, 300.0);
  EXPECT_EQ(picture_->width, 2 * panelWidth(view_));
  EXPECT_EQ(picture_->height, panelHeight(view_));
}

TEST_F(PathPictureTest, NodesSitWhereTheyAreInEveryPanelRingedWhenTheyFire) {
  // Distance in pixels, divided by the scale below because pictureAt takes path units. A scale of
  // 3 gives 1 + 3 + 4.5 = 8.5 pixels.
  const double ring = 1.0 + view_.scale + 1.5 * view_.scale;
  for (int32_t column = 0; column < 2; ++column) {
    for (const CPathNode* node = first_; node; node = node->next) {
      const IntPair at = pictureAt(view_, column, 0, node->x, node->y);
      EXPECT_EQ(pixelAt(picture_, at), rgb(node == first_ ? kFirstNodeColour : kNodeColour))
          << "node " << node->name << " in panel " << column;
      // Left of the node, where no label is: the red ring of a firing node, or none.
      const IntPair left = pictureAt(view_, column, 0, node->x - ring / view_.scale, node->y);
      if (node->fire) {
        EXPECT_EQ(pixelAt(picture_, left), rgb(kFireColour)) << "node " << node->name;
      } else {
        EXPECT_NE(pixelAt(picture_, left), rgb(kFireColour)) << "node " << node->name;
      }
    }
    // Away from the path: the bare playfield, and the margin around it.
    EXPECT_EQ(pixelAt(picture_, pictureAt(view_, column, 0, 170, 8)), rgb(kPlayfieldColour));
    EXPECT_EQ(pixelAt(picture_, pictureAt(view_, column, 0, view_.left + 1, 250)),
              rgb(kOutsideColour));
  }
}

TEST_F(PathPictureTest, BothFileFormatsHoldThePicture) {
  const std::string bmp = encodeBmp(*picture_);
  BmpPixels decoded;
  ASSERT_EQ(decodeBmp(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size(), decoded), -1);
  ASSERT_EQ(decoded.width, picture_->width);
  ASSERT_EQ(decoded.height, picture_->height);

  const std::string png = encodePng(*picture_);
  ASSERT_EQ(png.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
  ASSERT_EQ(png.compare(12, 4, "IHDR"), 0);
  EXPECT_EQ(readBe(png, 16), static_cast<uint32_t>(picture_->width));
  EXPECT_EQ(readBe(png, 20), static_cast<uint32_t>(picture_->height));
  // Every chunk's checksum holds; the image data inflates to one filter byte and RGB per row.
  std::string packed;
  // A chunk is length, type, body and checksum, 12 bytes plus the body. The checksum covers type
  // and body, hence length + 4 bytes.
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length = readBe(png, at);
    const std::string type = png.substr(at + 4, 4);
    const auto* body = reinterpret_cast<const Bytef*>(png.data() + at + 4);
    EXPECT_EQ(crc32(crc32(0L, Z_NULL, 0), body, length + 4), readBe(png, at + 8 + length)) << type;
    // Several chunks may carry one zlib stream, so their bodies are joined before inflating.
    if (type == "IDAT") packed += png.substr(at + 8, length);
    at += 12 + length;
  }
  const size_t rowBytes = 1 + static_cast<size_t>(picture_->width) * 3;
  std::vector<Bytef> raw(rowBytes * static_cast<size_t>(picture_->height));
  // Holds the buffer's room going in and the bytes written coming out; they must match before the
  // loop indexes raw.
  uLongf rawSize = raw.size();
  ASSERT_EQ(uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(packed.data()),
                       packed.size()),
            Z_OK);
  ASSERT_EQ(rawSize, raw.size());

  for (int32_t y = 0; y < picture_->height; ++y) {
    // Filter 0 leaves a row's bytes unchanged, so they compare directly with the picture.
    ASSERT_EQ(raw[static_cast<size_t>(y) * rowBytes], 0) << "row " << y;
    for (int32_t x = 0; x < picture_->width; ++x) {
      const uint32_t want = picture_->pixels[static_cast<size_t>(y) * picture_->width + x];
      const size_t p = static_cast<size_t>(y) * rowBytes + 1 + static_cast<size_t>(x) * 3;
      const uint32_t fromPng = uint32_t{raw[p]} << 16 | uint32_t{raw[p + 1]} << 8 | raw[p + 2];
      const uint32_t fromBmp = decoded.pixels[static_cast<size_t>(y) * decoded.width + x];
      ASSERT_EQ(fromPng, want & 0xFFFFFF) << x << ", " << y;
      ASSERT_EQ(fromBmp & 0xFFFFFF, want & 0xFFFFFF) << x << ", " << y;
    }
  }
}

}  // namespace
