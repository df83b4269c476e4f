// The host's bottom-up frames as top-first rows, and what their top bytes say.
#include "frames/frame_layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(FrameLayout, CountsThePixelsTheModuleBlended) {
  // Kept pixels keep the source's top byte of 0xFF; blends have 0.
  const uint32_t cleaned[] = {0xFF102030, 0x00102030, 0xFF000000, 0x00FFFFFF, 0x00000000};
  EXPECT_EQ(vasquil_frames::CountBlended(cleaned, 5), 3);
}

TEST(FrameLayout, CopiesRowsAndTellsWhetherEveryPixelIsOpaque) {
  // Two rows of two, copied into a bottom-up frame.
  const uint32_t opaque[] = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004};
  uint32_t copy[4] = {};
  const auto* from = reinterpret_cast<const uint8_t*>(opaque);
  uint8_t* top = vasquil_frames::TopFirstRows(copy, 2, 2);
  EXPECT_EQ(vasquil_frames::CopyRowsAndAlpha(from, 8, top, vasquil_frames::TopFirstStride(2), 2, 2),
            0xFFu);
  EXPECT_EQ(copy[0], 0xFF000003u);
  EXPECT_EQ(copy[3], 0xFF000002u);
  // One pixel short of opaque, in the last row's last column.
  const uint32_t translucent[] = {0xFF000001, 0xFF000002, 0xFF000003, 0xFE000004};
  EXPECT_NE(vasquil_frames::CopyRowsAndAlpha(reinterpret_cast<const uint8_t*>(translucent), 8,
                                             reinterpret_cast<uint8_t*>(copy), 8, 2, 2),
            0xFFu);
  EXPECT_EQ(copy[3], 0xFE000004u);
}

// A bottom-up frame read as top-first rows: the picture's top row is the
// frame's last, and each row down is one back in memory.
TEST(FrameLayout, TopFirstRowsOfABottomUpFrame) {
  std::vector<uint32_t> frame = {1, 2, 3, 4, 5, 6};  // 2 x 3, bottom row first
  const uint8_t* top = vasquil_frames::TopFirstRows(frame.data(), 2, 3);
  const ptrdiff_t stride = vasquil_frames::TopFirstStride(2);
  std::vector<uint32_t> picture(6);
  vasquil_frames::CopyRows(top, stride, reinterpret_cast<uint8_t*>(picture.data()), 8, 2, 3);
  EXPECT_EQ(picture, (std::vector<uint32_t>{5, 6, 3, 4, 1, 2}));
}

}  // namespace
