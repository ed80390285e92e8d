/*
 * Loads an 8-bit indexed PNG through libpng without turning indices into colours. read_png owns
 * the file and the libpng structures, and decode_png fills the picture and reports failure as
 * false, so cleanup happens on both outcomes before anything is thrown.
 */
#include "support/png_picture.h"

#include <png.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

uint32_t Picture::rgb(int i) const {
  // Entry 2 starts at byte 6, so its colour is bytes 6, 7 and 8 packed as 0xRRGGBB; at() throws
  // for an entry beyond the palette.
  const size_t p = static_cast<size_t>(i) * 3;
  return static_cast<uint32_t>(palette.at(p) << 16 | palette.at(p + 1) << 8 | palette.at(p + 2));
}

namespace {

// The indices exactly as stored: no transforms, the palette from PLTE.
bool decode_png(png_structp png, png_infop info, FILE *file, Picture &picture) {
  // libpng reports an error by jumping back here. The vectors belong to the caller's picture, so
  // the jump skips no destructor.
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_read_info(png, info);
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE ||
      png_get_bit_depth(png, info) != 8) {
    return false;
  }
  picture.width = static_cast<int>(png_get_image_width(png, info));
  picture.height = static_cast<int>(png_get_image_height(png, info));
  png_colorp colours = nullptr;
  int count = 0;
  png_get_PLTE(png, info, &colours, &count);
  // A PLTE chunk may hold fewer than 256 colours; the rest stay black, so every 8-bit index has an
  // entry.
  picture.palette.assign(256 * 3, 0);
  for (int i = 0; i < count; ++i) {
    picture.palette[static_cast<size_t>(i) * 3] = colours[i].red;
    picture.palette[static_cast<size_t>(i) * 3 + 1] = colours[i].green;
    picture.palette[static_cast<size_t>(i) * 3 + 2] = colours[i].blue;
  }
  picture.pixels.assign(static_cast<size_t>(picture.width * picture.height), 0);
  for (int y = 0; y < picture.height; ++y) {
    png_read_row(png, picture.pixels.data() + static_cast<size_t>(y * picture.width), nullptr);
  }
  return true;
}

}  // namespace

Picture read_png(const fs::path &path) {
  FILE *file = std::fopen(path.c_str(), "rb");
  if (!file) throw std::runtime_error("no PNG " + path.string());
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  Picture picture;
  const bool ok = decode_png(png, info, file, picture);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  if (!ok) throw std::runtime_error("not an 8-bit indexed PNG: " + path.string());
  return picture;
}
