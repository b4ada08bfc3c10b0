// Compares two screenshots pixel by pixel: the largest difference of any channel, and
// how many pixels differ by more than a tolerance. Exit 0 when at most --max-share of
// the pixels are over it, 1 when more are, 2 on bad input.
//
//   image_diff A.png B.png [--tolerance N] [--max-share FRACTION] [--diff OUT.png]
//
// --diff writes a picture of where they differ (white: over the tolerance, grey: under).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/render/image.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: image_diff A.png B.png [--tolerance N] [--max-share FRACTION] [--diff OUT.png]\n");
    return 2;
  }
  int tolerance = 2;
  double maxShare = 0.001;
  std::string diffPath;
  for (int i = 3; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--tolerance") tolerance = std::atoi(argv[i + 1]);
    else if (a == "--max-share") maxShare = std::atof(argv[i + 1]);
    else if (a == "--diff") diffPath = argv[i + 1];
    else {
      std::fprintf(stderr, "image_diff: unknown option %s\n", a.c_str());
      return 2;
    }
  }
  std::string error;
  const auto a = engine::LoadImageFile(argv[1], &error);
  if (!a) {
    std::fprintf(stderr, "image_diff: %s: %s\n", argv[1], error.c_str());
    return 2;
  }
  const auto b = engine::LoadImageFile(argv[2], &error);
  if (!b) {
    std::fprintf(stderr, "image_diff: %s: %s\n", argv[2], error.c_str());
    return 2;
  }
  if (a->width != b->width || a->height != b->height) {
    std::fprintf(stderr, "image_diff: sizes differ: %dx%d and %dx%d\n", a->width, a->height, b->width, b->height);
    return 2;
  }
  engine::Image diff(a->width, a->height, 4);
  long long over = 0, differing = 0;
  int largest = 0;
  for (int y = 0; y < a->height; ++y) {
    for (int x = 0; x < a->width; ++x) {
      const glm::u8vec4 p = a->Pixel(x, y), q = b->Pixel(x, y);
      int d = 0;
      for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(p[c]) - int(q[c])));
      largest = std::max(largest, d);
      if (d > 0) ++differing;
      if (d > tolerance) ++over;
      const std::uint8_t shade = d > tolerance ? 255 : (d > 0 ? 96 : 0);
      diff.SetPixel(x, y, {shade, shade, shade, 255});
    }
  }
  const double pixels = static_cast<double>(a->width) * a->height;
  const double share = static_cast<double>(over) / pixels;
  std::printf("%s vs %s: largest difference %d of 255, %lld pixels differ (%.4f %%), %lld over %d (%.4f %%)\n",
              argv[1], argv[2], largest, differing, 100.0 * static_cast<double>(differing) / pixels, over, tolerance,
              100.0 * share);
  if (!diffPath.empty() && !engine::SavePng(diff, diffPath, &error)) {
    std::fprintf(stderr, "image_diff: %s\n", error.c_str());
    return 2;
  }
  return share > maxShare ? 1 : 0;
}
