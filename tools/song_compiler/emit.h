// Writes the generated C++ source of one song: two constant byte arrays, one
// row per burst under its position in the score, and the SongTable.
#pragma once

#include <string>

#include "render.h"

namespace song {

std::string emit_cpp(const std::string &symbol, const std::string &title, const std::string &source,
                     const SongStreams &streams);

}  // namespace song
