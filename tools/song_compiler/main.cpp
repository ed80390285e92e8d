// song_compiler SCORE SYMBOL OUT.cpp: compiles one score into the C++ source
// of the SongTable SYMBOL. On a fault it prints "file:line: error: ..." and
// leaves no output behind, so the build stops.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "compile.h"

int main(int argc, char **argv) {
  if (argc != 4) {
    std::cerr << "usage: song_compiler SCORE SYMBOL OUT.cpp\n";
    return 2;
  }
  const std::string score_path = argv[1], symbol = argv[2], out_path = argv[3];
  std::ifstream in(score_path);
  if (!in) {
    std::cerr << score_path << ": error: cannot read the score\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::remove(out_path.c_str());
  try {
    song::CompiledSong song = song::compile_song(text.str(), score_path, symbol);
    std::ofstream out(out_path);
    out << song.cpp;
    if (!out) {
      std::cerr << out_path << ": error: cannot write\n";
      return 1;
    }
    std::cout << "song " << symbol << " \"" << song.title << "\": OPL-2 "
              << song.streams.opl.bytes().size() << " bytes, MIDI "
              << song.streams.midi.bytes().size() << " bytes, " << song.opl.waits.size()
              << " waits (" << song.opl.wait_ms << " ms), " << song.opl.pass_ticks * 10
              << " ms per pass\n";
  } catch (const song::SongError &e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}
