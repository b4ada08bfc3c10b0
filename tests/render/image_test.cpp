// Procedural images and PNG files.
#include "engine/render/image.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <unistd.h>

namespace engine {
namespace {

const glm::vec4 kRed{1, 0, 0, 1};
const glm::vec4 kBlue{0, 0, 1, 1};

TEST(ImageTest, CheckerAndStripesPlaceTheirColours) {
  // Four cells across 64 px are 16 px each, and a cell is red when its column plus row is even.
  // Pixels 15 and 16 lie on either side of a cell edge; (63,63) is in cell 3,3, sum 6, so red, and
  // (48,0) is in cell 3,0, so blue.
  const Image checker = MakeCheckerImage(64, 4, kRed, kBlue);
  struct Case {
    int x, y;
    glm::u8vec4 expected;
  };
  const glm::u8vec4 red(255, 0, 0, 255), blue(0, 0, 255, 255);
  for (const Case& c : {Case{0, 0, red}, Case{15, 15, red}, Case{16, 0, blue}, Case{0, 16, blue}, Case{16, 16, red},
                        Case{63, 63, red}, Case{48, 0, blue}})
    EXPECT_EQ(checker.Pixel(c.x, c.y), c.expected) << c.x << "," << c.y;

  const Image vertical = MakeStripeImage(32, 2, kRed, kBlue, true);  // bands 8 px wide
  EXPECT_EQ(vertical.Pixel(0, 31), red);
  EXPECT_EQ(vertical.Pixel(8, 0), blue);
  // Pixel 31 lies in band 31 / 8 = 3, an odd one, so blue.
  EXPECT_EQ(vertical.Pixel(31, 5), blue);
  const Image horizontal = MakeStripeImage(32, 2, kRed, kBlue, false);
  EXPECT_EQ(horizontal.Pixel(31, 0), red);
  EXPECT_EQ(horizontal.Pixel(0, 8), blue);
}

TEST(ImageTest, NoiseStaysBetweenItsColoursAndTiles) {
  const Image noise = MakeNoiseImage(64, 4, 3, {0.2f, 0.2f, 0.2f, 1}, {0.8f, 0.8f, 0.8f, 1});
  int lo = 255, hi = 0;
  double seam = 0, inner = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const int v = noise.Pixel(x, y).r;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    // The step across the wrap-around seam is like any step between neighbours.
    seam += std::abs(noise.Pixel(63, y).r - noise.Pixel(0, y).r);
    inner += std::abs(noise.Pixel(31, y).r - noise.Pixel(32, y).r);
  }
  // 0.2 and 0.8 of 255 are 51 and 204, so each limit leaves one level for rounding.
  EXPECT_GE(lo, 50);
  EXPECT_LE(hi, 205);
  EXPECT_GT(hi - lo, 40);  // not flat
  // Both sums cover 64 rows. The extra 64, one level a row, keeps the limit from collapsing when
  // the two middle columns happen to be nearly equal.
  EXPECT_LT(seam, inner * 3 + 64);
  EXPECT_NE(MakeNoiseImage(64, 4, 4, kRed, kBlue).pixels, MakeNoiseImage(64, 4, 3, kRed, kBlue).pixels);
}

TEST(ImageTest, BlobShadowFadesFromCentreToEdge) {
  const Image blob = MakeBlobShadowImage(32, 0.5f);
  // Half opacity is 127.5 of 255, and with 32 pixels the true centre falls between pixels 15 and
  // 16, hence the tolerance.
  EXPECT_NEAR(blob.Pixel(16, 16).a, 127, 6);
  EXPECT_EQ(blob.Pixel(0, 0).a, 0);
  EXPECT_EQ(blob.Pixel(16, 0).a, 0);
  EXPECT_GT(blob.Pixel(16, 10).a, blob.Pixel(16, 4).a);
}

TEST(ImageTest, PngRoundTripsAndBadFilesAreNamed) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("render_image_test_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  Image img = MakeCheckerImage(16, 2, kRed, kBlue);
  // Four different channel values at an off-diagonal spot would show swapped channels, swapped
  // axes or lost alpha after the round trip.
  img.SetPixel(3, 5, {10, 20, 30, 40});
  std::string error;
  ASSERT_TRUE(SavePng(img, dir / "a.png", &error)) << error;
  const std::optional<Image> back = LoadImageFile(dir / "a.png", &error);
  ASSERT_TRUE(back.has_value()) << error;
  EXPECT_EQ(back->width, 16);
  EXPECT_EQ(back->pixels, img.pixels);

  // The temporary stream closes at the end of this statement, so the text is in the file before
  // the load reads it.
  std::ofstream(dir / "junk.png") << "not a png";
  EXPECT_FALSE(LoadImageFile(dir / "junk.png", &error).has_value());
  EXPECT_NE(error.find("junk.png"), std::string::npos) << error;
  EXPECT_FALSE(LoadImageFile(dir / "missing.png", &error).has_value());
  EXPECT_NE(error.find("missing.png"), std::string::npos) << error;
  EXPECT_FALSE(SavePng(Image{}, dir / "empty.png", &error));
  EXPECT_FALSE(SavePng(img, dir / "no_such_dir" / "x.png", &error));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine
