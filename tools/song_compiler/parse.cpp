// The score text format: one statement per line, "#" after a blank starts a
// comment (so "C#4" stays a pitch). Indentation is only for the reader; a
// statement belongs to the last block opened by instrument, track, pattern or
// section. Note lines start with "|" (a bar line), or in a section with the
// name of a track.
#include <cctype>
#include <set>
#include <sstream>

#include "score.h"

namespace song {

SongError::SongError(const SourceLoc &loc, const std::string &message)
    : std::runtime_error(loc.file + ":" + std::to_string(loc.line) + ": error: " + message) {}

// The result points at the element inside the score, so it must not outlive the score; null means
// no such name. The track and section lookups work alike.
const Instrument *Score::find_instrument(const std::string &name) const {
  for (const Instrument &i : instruments)
    if (i.name == name) return &i;
  return nullptr;
}

const Track *Score::find_track(const std::string &name) const {
  for (const Track &t : tracks)
    if (t.name == name) return &t;
  return nullptr;
}

const Section *Score::find_section(const std::string &name) const {
  for (const Section &s : sections)
    if (s.name == name) return &s;
  return nullptr;
}

// Takes a letter in either case, an optional '#' or 'b' and an octave, and returns -1 for anything
// else. C4 gives 12 * (4 + 1) + 0 = 60, and Bb2 gives 12 * 3 + 11 - 1 = 46.
int parse_pitch(const std::string &text) {
  static const int Class[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (text.size() < 2) return -1;
  char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  if (letter < 'A' || letter > 'G') return -1;
  int pitch = Class[letter - 'A'];
  size_t i = 1;
  if (text[i] == '#') {
    ++pitch;
    ++i;
  } else if (text[i] == 'b') {
    --pitch;
    ++i;
  }
  if (i >= text.size()) return -1;
  int octave = 0;
  for (; i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return -1;
    octave = octave * 10 + (text[i] - '0');
    // Stopping at the first value above 9 also keeps a long run of digits from overflowing.
    if (octave > 9) return -1;
  }
  // Accidentals carry across the octave: Cb4 is 59, the same key as B3. G9 is 127, so G#9 is
  // refused.
  int midi = 12 * (octave + 1) + pitch;
  return midi >= 0 && midi <= 127 ? midi : -1;
}

namespace {

// A line that begins with one of these is read as that statement even inside a section, which is
// why track() refuses them as track names.
const std::set<std::string> Keywords = {"title", "step", "bar",     "instrument", "mod",  "car",
                                        "track", "hit",  "pattern", "section",    "order"};

// Splits a note line into tokens: "[...]" with its suffix stays one token,
// "(" and "|" stand alone, ")" takes its "*N" suffix.
std::vector<std::string> split_notes(const std::string &line, const SourceLoc &loc) {
  auto is_space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  auto is_stop = [&](char c) { return is_space(c) || c == '|' || c == '(' || c == ')'; };
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (is_space(c)) {
      ++i;
      continue;
    }
    size_t start = i;
    if (c == '|' || c == '(') {
      ++i;
    } else if (c == ')') {
      // The suffix runs up to the next blank or stop character, so ")*2" is one token while "))"
      // gives two.
      for (++i; i < line.size() && !is_stop(line[i]);) ++i;
    } else {
      if (c == '[') {
        // Jumping to the bracket keeps the blanks of "[C4 E4]" inside the token; stop characters
        // count again only after it.
        size_t close = line.find(']', i);
        if (close == std::string::npos) throw SongError(loc, "chord without a closing ']'");
        i = close + 1;
      }
      while (i < line.size() && !is_stop(line[i])) ++i;
    }
    out.push_back(line.substr(start, i - start));
  }
  return out;
}

// stoi stops at the first character it cannot use, so the whole text must have been used: "12x"
// uses two of three characters and is refused.
int to_int(const std::string &value, const std::string &key, const SourceLoc &loc) {
  size_t used = 0;
  int v = 0;
  try {
    v = std::stoi(value, &used);
  } catch (const std::exception &) {
    // Text without digits and numbers too large for an int both end here. With used at 0 the test
    // below rejects them, and an empty value needs its own condition because its size is 0 as
    // well.
    used = 0;
  }
  if (used != value.size() || value.empty())
    throw SongError(loc, "'" + key + "' wants a number, not '" + value + "'");
  return v;
}

int ranged(const std::string &value, const std::string &key, int lo, int hi, const SourceLoc &loc) {
  int v = to_int(value, key, loc);
  if (v < lo || v > hi)
    throw SongError(loc, "'" + key + "' is " + std::to_string(v) + ", outside " +
                             std::to_string(lo) + ".." + std::to_string(hi));
  return v;
}

struct Attr {
  std::string key;
  std::string value;  // empty for a bare flag
};

// Reads the stream to its end, so the keyword and name must have been taken off first. Words split
// at the first '=': "opl=0,1" gives the key "opl" and the value "0,1". A blank beside the '='
// would break one setting into two words.
std::vector<Attr> attributes(std::istringstream &in) {
  std::vector<Attr> out;
  std::string word;
  while (in >> word) {
    size_t eq = word.find('=');
    if (eq == std::string::npos)
      out.push_back({word, ""});
    else
      out.push_back({word.substr(0, eq), word.substr(eq + 1)});
  }
  return out;
}

// The ranges match the bits each field gets when voices are packed into registers, such as four
// for mult (0..15) and six for level (0..63), so no field spills into its neighbour. An empty
// value marks a flag, so a bare "mult" is reported as an unknown flag. Settings not named keep
// what op already holds.
void parse_operator(Operator &op, const std::vector<Attr> &attrs, const SourceLoc &loc) {
  for (const Attr &a : attrs) {
    if (a.value.empty()) {
      if (a.key == "tremolo")
        op.tremolo = true;
      else if (a.key == "vibrato")
        op.vibrato = true;
      else if (a.key == "hold")
        op.hold = true;
      else if (a.key == "ksr")
        op.ksr = true;
      else
        throw SongError(loc, "unknown operator flag '" + a.key + "'");
    } else if (a.key == "mult")
      op.mult = ranged(a.value, a.key, 0, 15, loc);
    else if (a.key == "ksl")
      op.ksl = ranged(a.value, a.key, 0, 3, loc);
    else if (a.key == "level")
      op.level = ranged(a.value, a.key, 0, 63, loc);
    else if (a.key == "attack")
      op.attack = ranged(a.value, a.key, 0, 15, loc);
    else if (a.key == "decay")
      op.decay = ranged(a.value, a.key, 0, 15, loc);
    else if (a.key == "sustain")
      op.sustain = ranged(a.value, a.key, 0, 15, loc);
    else if (a.key == "release")
      op.release = ranged(a.value, a.key, 0, 15, loc);
    else if (a.key == "wave")
      op.wave = ranged(a.value, a.key, 0, 3, loc);
    else
      throw SongError(loc, "unknown operator setting '" + a.key + "'");
  }
}

int pitch_value(const std::string &value, const SourceLoc &loc) {
  int p = parse_pitch(value);
  if (p < 0) throw SongError(loc, "'" + value + "' is not a pitch (like C4, F#3, Bb2)");
  return p;
}

// Reads the score line by line into score_, while block_ tells what the following lines belong to.
// Operator, hit and track note lines go to the last element of their list, so block_ may name a
// block only once its element is stored. Most names are resolved in finish(), but a section line
// looks its track up at once, so tracks must be defined above the sections that use them. A Parser
// serves one run, since run() moves the score out.
class Parser {
 public:
  Parser(const std::string &file) { score_.file = file; }

  Score run(const std::string &text) {
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
      ++number;
      line(strip_comment(raw), {score_.file, number});
    }
    finish();
    return std::move(score_);
  }

 private:
  // title, step, bar and order go back to None, so operator, hit and note lines after them are
  // refused until a new block opens.
  enum Block { None, InInstrument, InTrack, InPattern, InSection };

  // A '#' that opens the line counts too. Names and hit symbols follow a blank, so none of them
  // can begin with '#'.
  static std::string strip_comment(const std::string &raw) {
    for (size_t i = 0; i < raw.size(); ++i)
      if (raw[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(raw[i - 1]))))
        return raw.substr(0, i);
    return raw;
  }

  void line(const std::string &text, const SourceLoc &loc) {
    std::istringstream in(text);
    std::string word;
    if (!(in >> word)) return;
    if (word[0] == '|') {
      // The whole text is passed on, so the leading bar line becomes a token as well.
      notes(text, loc);
      return;
    }
    if (!Keywords.count(word)) {
      if (block_ != InSection) throw SongError(loc, "unknown statement '" + word + "'");
      if (!score_.find_track(word)) throw SongError(loc, "no track named '" + word + "'");
      Section &s = score_.sections.back();
      // The line is stored with no tokens first; later lines that start with '|' go on filling the
      // same list.
      s.lines.push_back({word, {}, loc});
      // Only blanks can stand before the word, so its first occurrence is the head of the line and
      // the notes begin right behind it.
      size_t at = text.find(word) + word.size();
      append_tokens(s.lines.back().tokens, text.substr(at), loc);
      return;
    }
    if (word == "title") {
      std::getline(in >> std::ws, score_.title);
      block_ = None;
    } else if (word == "step" || word == "bar") {
      // A missing number leaves v empty, which ranged() refuses.
      std::string v;
      in >> v;
      (word == "step" ? score_.step : score_.bar) = ranged(v, word, 1, 255, loc);
      block_ = None;
    } else if (word == "instrument") {
      instrument(in, loc);
    } else if (word == "mod" || word == "car") {
      if (block_ != InInstrument) throw SongError(loc, "'" + word + "' outside an instrument");
      Instrument &i = score_.instruments.back();
      parse_operator(word == "mod" ? i.mod : i.car, attributes(in), loc);
    } else if (word == "track") {
      track(in, loc);
    } else if (word == "hit") {
      hit(in, loc);
    } else if (word == "pattern") {
      std::string name;
      if (!(in >> name)) throw SongError(loc, "pattern without a name");
      if (score_.patterns.count(name)) throw SongError(loc, "second pattern named '" + name + "'");
      score_.patterns[name] = {name, {}, loc};
      // Patterns are kept by name rather than in a list, so the name is needed to find the open
      // one again.
      pattern_ = name;
      block_ = InPattern;
    } else if (word == "section") {
      std::string name;
      if (!(in >> name)) throw SongError(loc, "section without a name");
      if (score_.find_section(name)) throw SongError(loc, "second section named '" + name + "'");
      score_.sections.push_back({name, {}, loc});
      block_ = InSection;
    } else if (word == "order") {
      // Several order lines add up to one sequence, while order_loc keeps only the last of them
      // for error messages.
      std::string name;
      while (in >> name) score_.order.push_back(name);
      score_.order_loc = loc;
      block_ = None;
    }
  }

  // Continues the open pattern, or the latest track line of the open section. A section without a
  // track line has nothing to continue, so notes there are refused.
  void notes(const std::string &text, const SourceLoc &loc) {
    if (block_ == InPattern) {
      append_tokens(score_.patterns[pattern_].tokens, text, loc);
    } else if (block_ == InSection && !score_.sections.back().lines.empty()) {
      append_tokens(score_.sections.back().lines.back().tokens, text, loc);
    } else {
      throw SongError(loc, "notes outside a pattern or a section's track line");
    }
  }

  // Each token gets its own location, so a later fault can name the right line even when a pattern
  // spans several.
  static void append_tokens(std::vector<Token> &out, const std::string &text,
                            const SourceLoc &loc) {
    for (std::string &t : split_notes(text, loc)) out.push_back({std::move(t), loc});
  }

  // The instrument is stored only after its own settings have passed; the mod and car lines then
  // fill in its operators.
  void instrument(std::istringstream &in, const SourceLoc &loc) {
    Instrument i;
    if (!(in >> i.name)) throw SongError(loc, "instrument without a name");
    if (score_.find_instrument(i.name))
      throw SongError(loc, "second instrument named '" + i.name + "'");
    i.loc = loc;
    for (const Attr &a : attributes(in)) {
      if (a.key == "program")
        i.program = ranged(a.value, a.key, 0, 127, loc);
      else if (a.key == "feedback")
        i.feedback = ranged(a.value, a.key, 0, 7, loc);
      else if (a.key == "connection") {
        // The value becomes bit 0 of the register that carries the feedback in bits 1 to 3.
        if (a.value == "fm")
          i.connection = 0;
        else if (a.value == "add")
          i.connection = 1;
        else
          throw SongError(loc, "connection is 'fm' or 'add', not '" + a.value + "'");
      } else {
        throw SongError(loc, "unknown instrument setting '" + a.key + "'");
      }
    }
    score_.instruments.push_back(i);
    block_ = InInstrument;
  }

  void track(std::istringstream &in, const SourceLoc &loc) {
    Track t;
    if (!(in >> t.name)) throw SongError(loc, "track without a name");
    if (Keywords.count(t.name)) throw SongError(loc, "'" + t.name + "' cannot name a track");
    if (score_.find_track(t.name)) throw SongError(loc, "second track named '" + t.name + "'");
    t.loc = loc;
    for (const Attr &a : attributes(in)) {
      // Only the name is kept; finish() looks it up, so the instrument may be defined further
      // down.
      if (a.key == "instrument")
        t.instrument = a.value;
      else if (a.key == "gm")
        t.gm = ranged(a.value, a.key, 1, 16, loc);
      else if (a.key == "velocity")
        t.velocity = ranged(a.value, a.key, 1, 127, loc);
      else if (a.key == "gate")
        t.gate = ranged(a.value, a.key, 0, 255, loc);
      else if (a.key == "opl") {
        // The order of the list matters: the renderer plays the first pitch of a chord on the
        // first channel listed, the second on the next, so "opl=0,1,2" has room for three pitches.
        std::istringstream list(a.value);
        std::string ch;
        while (std::getline(list, ch, ',')) t.opl.push_back(ranged(ch, a.key, 0, 8, loc));
      } else {
        throw SongError(loc, "unknown track setting '" + a.key + "'");
      }
    }
    if (t.opl.empty()) throw SongError(loc, "track '" + t.name + "' has no opl= channel");
    score_.tracks.push_back(t);
    block_ = InTrack;
  }

  // Adds to the last track and leaves block_ alone, so several hits can follow one track line.
  void hit(std::istringstream &in, const SourceLoc &loc) {
    if (block_ != InTrack) throw SongError(loc, "'hit' outside a track");
    Hit h;
    std::string symbol;
    if (!(in >> symbol) || symbol.size() != 1 || symbol == "." || symbol == "|" || symbol == "r")
      throw SongError(loc, "a hit is named by one character other than '.', '|' and 'r'");
    h.symbol = symbol[0];
    h.loc = loc;
    for (const Attr &a : attributes(in)) {
      if (a.key == "instrument")
        h.instrument = a.value;
      else if (a.key == "pitch")
        h.pitch = pitch_value(a.value, loc);
      else if (a.key == "note")
        h.note = ranged(a.value, a.key, 0, 127, loc);
      else if (a.key == "velocity")
        h.velocity = ranged(a.value, a.key, 1, 127, loc);
      else if (a.key == "length")
        h.length = ranged(a.value, a.key, 1, 255, loc);
      else
        throw SongError(loc, "unknown hit setting '" + a.key + "'");
    }
    if (h.instrument.empty()) throw SongError(loc, "hit without an instrument=");
    score_.tracks.back().hits.push_back(h);
  }

  void finish() {
    SourceLoc file_loc{score_.file, 1};
    if (score_.step == 0) throw SongError(file_loc, "the score sets no 'step'");
    if (score_.order.empty()) throw SongError(file_loc, "the score has no 'order'");
    for (const Track &t : score_.tracks) {
      // A drum track takes its instruments from its hits, so none is asked of the track itself.
      if (!t.is_drums() && !score_.find_instrument(t.instrument))
        throw SongError(t.loc, "no instrument named '" + t.instrument + "'");
      for (const Hit &h : t.hits)
        if (!score_.find_instrument(h.instrument))
          throw SongError(h.loc, "no instrument named '" + h.instrument + "'");
    }
    for (const std::string &name : score_.order)
      if (!score_.find_section(name))
        throw SongError(score_.order_loc, "no section named '" + name + "'");
  }

  Score score_;
  Block block_ = None;
  // Name of the open pattern, read only while block_ is InPattern.
  std::string pattern_;
};

}  // namespace

Score parse_score(const std::string &text, const std::string &file) {
  return Parser(file).run(text);
}

}  // namespace song
