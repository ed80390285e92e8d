// make_icons FOLDER SIZE... [--maskable SIZE...]: FOLDER/<size>x<size>/
// krambolo.png for each size, the picture of the window's icon as RGBA PNGs,
// and krambolo-maskable.png for each size after --maskable, the picture for
// launchers that cut it to their own shape.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "targets/desktop/icon.h"

namespace {

// The pixels are packed four bytes each, row after row with no padding, so row y starts at y *
// size * 4: for size 16, row 2 starts at byte 128.
bool write_rgba_png(const std::string &path, const std::vector<uint8_t> &rgba, int size) {
  std::FILE *file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // A libpng error jumps back to this setjmp with a nonzero value, which makes ok false and skips
  // the writing. Success and failure then share the cleanup below.
  bool ok = png && info && setjmp(png_jmpbuf(png)) == 0;
  if (ok) {
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(size), static_cast<png_uint_32>(size), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < size; ++y)
      png_write_row(png, const_cast<png_bytep>(&rgba[static_cast<size_t>(y) * size * 4]));
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  // The close comes first so that it also happens after a failed write. Its result counts because
  // buffered bytes may reach the disk only now.
  return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_icons FOLDER SIZE... [--maskable SIZE...]\n");
    return 2;
  }
  bool maskable = false;
  for (int i = 2; i < argc; ++i) {
    if (std::string(argv[i]) == "--maskable") {
      maskable = true;
      continue;
    }
    const int size = std::atoi(argv[i]);
    const std::filesystem::path folder =
        std::filesystem::path(argv[1]) / (std::to_string(size) + "x" + std::to_string(size));
    std::filesystem::create_directories(folder);
    const char *name = maskable ? "krambolo-maskable.png" : "krambolo.png";
    // The picture needs 8 pixels; the maskable one draws it at 56% of its size.
    if (size < (maskable ? 15 : 8) ||
        !write_rgba_png((folder / name).string(),
                        maskable ? maskable_icon_pixels(size) : icon_pixels(size), size)) {
      std::fprintf(stderr, "make_icons: cannot write the %d px %s\n", size, name);
      return 1;
    }
  }
  return 0;
}
