// Saves the screen's indexed picture as an 8-bit palette PNG.
#pragma once

#include <cstdint>
#include <string>

// pixels: ScreenBytes palette indices; dac: DacEntries entries of 6-bit components,
// each widened to 8 bits as (c << 2) | (c >> 4) so 63 becomes 255. False with
// a reason in error when the file cannot be written.
bool write_indexed_png(const std::string &path, const uint8_t *pixels, const uint8_t (*dac)[3],
                       std::string &error);
