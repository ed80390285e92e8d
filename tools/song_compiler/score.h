// The score of a song as written in music/*.score: instruments, tracks,
// patterns, sections and their order. Parsing keeps the source line of every
// piece so that later stages can point at the line that caused a fault.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace song {

struct SourceLoc {
  std::string file;
  int line = 0;
};

// A fault in a score or in the streams made from it. The message already
// names the place ("music/x.score:12: ...").
class SongError : public std::runtime_error {
 public:
  SongError(const SourceLoc &loc, const std::string &message);
  explicit SongError(const std::string &message) : std::runtime_error(message) {}
};

// One FM operator, field for field the bits of registers 20h, 40h, 60h, 80h
// and E0h.
struct Operator {
  bool tremolo = false;
  bool vibrato = false;
  bool hold = false;  // envelope type: the sustain level holds while the key is down
  bool ksr = false;
  int mult = 1;
  int ksl = 0;
  int level = 0;  // total level: attenuation in 0.75 dB steps, 0 is loudest
  int attack = 15;
  int decay = 0;
  int sustain = 0;  // sustain level: attenuation in 3 dB steps
  int release = 0;
  int wave = 0;
};

struct Instrument {
  std::string name;
  Operator mod;
  Operator car;
  int feedback = 0;
  int connection = 0;  // 0 FM (modulator feeds carrier), 1 additive
  int program = 0;     // General MIDI program, 0-based
  SourceLoc loc;
};

// A drum sound of a drum track: one pattern character.
struct Hit {
  char symbol = 0;
  std::string instrument;
  int pitch = 0;  // MIDI note number played on the OPL-2 voice
  int note = 0;   // General MIDI percussion key
  int velocity = 100;
  int length = 1;  // ticks from the stroke to the key-off
  SourceLoc loc;
};

struct Track {
  std::string name;
  std::string instrument;  // melodic tracks
  std::vector<int> opl;    // OPL-2 channels; a chord track has several
  int gm = 1;              // General MIDI channel, 1-16
  int velocity = 100;
  int gate = 1;  // ticks of silence before the end of each note
  std::vector<Hit> hits;
  SourceLoc loc;
  bool is_drums() const { return !hits.empty(); }
};

struct Token {
  std::string text;
  SourceLoc loc;
};

struct Pattern {
  std::string name;
  std::vector<Token> tokens;
  SourceLoc loc;
};

struct SectionLine {
  std::string track;
  std::vector<Token> tokens;
  SourceLoc loc;
};

struct Section {
  std::string name;
  std::vector<SectionLine> lines;
  SourceLoc loc;
};

struct Score {
  std::string file;
  std::string title;
  int step = 0;  // ticks of 10 ms per grid step
  int bar = 16;  // steps per bar
  std::vector<Instrument> instruments;
  std::vector<Track> tracks;
  std::map<std::string, Pattern> patterns;
  std::vector<Section> sections;
  std::vector<std::string> order;
  SourceLoc order_loc;

  const Instrument *find_instrument(const std::string &name) const;
  const Track *find_track(const std::string &name) const;
  const Section *find_section(const std::string &name) const;
};

// Parses score text; `file` names it in messages.
Score parse_score(const std::string &text, const std::string &file);

// "C4" = 60, "A4" = 69, "F#3", "Bb2"; -1 if the text is no pitch.
int parse_pitch(const std::string &text);

}  // namespace song
