/*
 * Builds the text of a C++ source that holds both byte streams of a song and the table pointing at
 * them. Each array's declared size comes from its flattened rendition, while its contents are
 * written from the rows themselves. The two agree because both take the data and then the wait of
 * each row.
 */
#include "emit.h"

#include <cstdio>

namespace song {

namespace {

// Each byte becomes five characters and the terminator, which fits buf; the bytes BDh and 00h give
// "0xBD, 0x00,".
std::string byte_list(const std::vector<uint8_t> &bytes) {
  std::string out;
  char buf[8];
  for (uint8_t b : bytes) {
    std::snprintf(buf, sizeof buf, "0x%02X,", b);
    if (!out.empty()) out += ' ';
    out += buf;
  }
  return out;
}

// Twelve bytes a line (six register pairs) keeps the pairs lined up.
void rows(std::string &out, const Rendition &r) {
  for (const Row &row : r.rows) {
    out += "    // " + row.label + "\n";
    // A row without data prints only its label and wait, as when one rendition has nothing to play
    // at a tick.
    for (size_t i = 0; i < row.data.size(); i += 12) {
      size_t end = std::min(row.data.size(), i + 12);
      out += "    " + byte_list({row.data.begin() + i, row.data.begin() + end}) + "\n";
    }
    if (!row.wait.empty()) out += "    " + byte_list(row.wait) + "\n";
  }
}

}  // namespace

std::string emit_cpp(const std::string &symbol, const std::string &title, const std::string &source,
                     const SongStreams &streams) {
  std::vector<uint8_t> opl = streams.opl.bytes(), midi = streams.midi.bytes();
  std::string out;
  out += "// Generated from " + source + " (\"" + title + "\") by the song compiler.\n";
  out += "// Edit the score, not this file.\n";
  out += "#include \"audio/song_table.h\"\n\n";
  out += "// OPL-2: register, value pairs. 0xFF, n: wait n ms.\n";
  out += "static const uint8_t " + symbol + "_opl[" + std::to_string(opl.size()) + "] = {\n";
  rows(out, streams.opl);
  out += "};\n\n";
  out += "// General MIDI: program changes and note-ons (velocity 0 ends a note).\n";
  out += "static const uint8_t " + symbol + "_midi[" + std::to_string(midi.size()) + "] = {\n";
  rows(out, streams.midi);
  out += "};\n\n";
  out += "const SongTable " + symbol + " = {{\n";
  out += "    {" + symbol + "_opl, " + std::to_string(opl.size()) + "},\n";
  out += "    {" + symbol + "_midi, " + std::to_string(midi.size()) + "},\n";
  out += "}};\n";
  return out;
}

}  // namespace song
