#include "targets/host/outputs/png_shot.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "targets/host/files/output_file.h"
#include "targets/host/machine/host_platform.h"

namespace {

// libpng reports a fatal error through a callback that must not return; the
// standard way out is its longjmp back to the setjmp in encode. Only trivial
// objects live in that frame, so nothing is skipped that needed a destructor.
void on_png_error(png_structp png, png_const_charp message) {
  auto *error = static_cast<std::string *>(png_get_error_ptr(png));
  // Assigning may allocate; the message is short and this runs once.
  *error = message;
  png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

bool encode(png_structp png, png_infop info, FILE *file, const uint8_t *pixels,
            const uint8_t (*dac)[3]) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, ScreenWidth, ScreenHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[DacEntries];
  for (int i = 0; i < DacEntries; ++i) {
    palette[i].red = widen_dac_component(dac[i][0]);
    palette[i].green = widen_dac_component(dac[i][1]);
    palette[i].blue = widen_dac_component(dac[i][2]);
  }
  png_set_PLTE(png, info, palette, DacEntries);
  png_write_info(png, info);
  for (int y = 0; y < ScreenHeight; ++y) png_write_row(png, pixels + y * ScreenWidth);
  png_write_end(png, info);
  return true;
}

}  // namespace

bool write_indexed_png(const std::string &path, const uint8_t *pixels, const uint8_t (*dac)[3],
                       std::string &error) {
  OutputFile file;
  if (!file.open(path)) {
    error = file.error();
    return false;
  }
  error.reserve(256);
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, on_png_error, on_png_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = info != nullptr && encode(png, info, file.stream(), pixels, dac);
  if (!info) error = "out of memory";
  png_destroy_write_struct(&png, &info);
  if (!ok) return false;  // the temporary file goes with `file`
  if (!file.commit()) {
    error = file.error();
    return false;
  }
  return true;
}
