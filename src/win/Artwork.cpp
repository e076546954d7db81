/*
 * Paints two decorative pictures pixel by pixel, with no image resource. MakePicture creates a
 * 32-bit bitmap, picks a painter by name and lets it write straight into the bitmap's memory. Both
 * painters compute each pixel from its position alone, so they adapt to any size of at least one
 * pixel.
 */
#include "win/Artwork.h"

#include <algorithm>
#include <cstdint>

namespace velunor::win {

namespace {

// Packs a colour as 0x00RRGGBB, the layout of a 32-bit BI_RGB pixel; the Windows RGB macro puts
// red in the low byte instead. Clamping keeps an out-of-range channel from spilling into its
// neighbour.
std::uint32_t Rgb(int r, int g, int b) {
  return static_cast<std::uint32_t>((std::clamp(r, 0, 255) << 16) | (std::clamp(g, 0, 255) << 8) |
                                    std::clamp(b, 0, 255));
}

void DrawSidePicture(std::uint32_t* pixels, int width, int height) {
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The shade grows from 40 at the top towards 160 at the bottom, so the top row is Rgb(20,
      // 60, 130).
      const int shade = 40 + 120 * y / std::max(1, height);
      // Each 23-pixel column shifts the pattern by 7 rows: the first column has its runs at y = 0,
      // 29, 58, the second at y = 22, 51.
      std::uint32_t colour = Rgb(10 + shade / 4, 40 + shade / 2, 90 + shade);
      // A few circuit traces: horizontal runs that step down at fixed columns.
      const int lane = (y + (x / 23) * 7) % 29;
      if (lane == 0 && x % 23 > 2) colour = Rgb(140, 200, 255);
      if (x % 23 == 2 && (y % 29) < 8) colour = Rgb(140, 200, 255);
      pixels[y * width + x] = colour;
    }
  }
}

void DrawSmallPicture(std::uint32_t* pixels, int width, int height) {
  // The margin that holds the pins is a fifth of the shorter side: a 32 by 32 picture gets 6, so
  // the body covers pixels 6 to 25.
  const int inset = std::max(2, std::min(width, height) / 5);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool body = x >= inset && x < width - inset && y >= inset && y < height - inset;
      // Pins are two pixels wide with two-pixel gaps, counted from the body's edge. The corners
      // belong to neither pin test and keep the background.
      const bool pinX = (y < inset || y >= height - inset) && (x - inset) % 4 < 2 &&
                        x >= inset && x < width - inset;
      const bool pinY = (x < inset || x >= width - inset) && (y - inset) % 4 < 2 &&
                        y >= inset && y < height - inset;
      std::uint32_t colour = Rgb(60, 95, 160);   // the side picture behind it
      if (pinX || pinY) colour = Rgb(200, 200, 205);
      if (body) colour = Rgb(35, 35, 40);
      if (body && x == inset + 2 && y == inset + 2) colour = Rgb(230, 230, 230);
      pixels[y * width + x] = colour;
    }
  }
}

}  // namespace

HBITMAP MakePicture(std::string_view name, int width, int height) {
  // A zero or negative size becomes one pixel, since a bitmap needs a real extent and the painters
  // index by width.
  width = std::max(1, width);
  height = std::max(1, height);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;   // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // Null is passed on to the caller when creation fails, and nothing is drawn.
  if (bitmap == nullptr || bits == nullptr) return bitmap;
  auto* pixels = static_cast<std::uint32_t*>(bits);
  // Any other name gets the side picture.
  if (name == "small-picture") {
    DrawSmallPicture(pixels, width, height);
  } else {
    DrawSidePicture(pixels, width, height);
  }
  return bitmap;
}

}  // namespace velunor::win
