// Unrolls sections, patterns ("@name", "@name+5" transposed, "@name*2"
// repeated) and groups ("( ... )*4") into notes. Durations are in grid steps;
// a note without ":N" keeps the duration of the note before it.
#include "arrange.h"

#include <algorithm>
#include <cctype>

namespace song {

namespace {

// Groups and pattern references both count as a level. Depth 16 is still accepted and 17 throws,
// which is what ends a pattern that refers to itself.
constexpr int MaxDepth = 16;

struct Item {
  int pos = 0;    // steps from the start of the section
  int steps = 0;  // duration
  std::vector<int> pitches;
  // Null for pitched notes. Otherwise it points into the track's own hits and is passed on to the
  // Note, so the score must outlive the arrangement.
  const Hit *hit = nullptr;
  SourceLoc loc;
};

// Four digits at most keep stoi from overflowing, and signs are refused. Zero passes: "@name*0"
// adds nothing, while a duration of 0 is caught later in note().
int parse_count(const std::string &text, const SourceLoc &loc, const std::string &what) {
  if (text.empty() || text.size() > 4 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(c) != 0; }))
    throw SongError(loc, "'" + what + "' wants a whole number");
  return std::stoi(text);
}

// Expands one track's line in one section. pos_ is the write position in steps, and every note,
// rest and drum character moves it forward. run() moves the items out, so an Expander serves for
// one run; length() stays valid afterwards.
class Expander {
 public:
  Expander(const Score &score, const Track &track) : score_(score), track_(track) {}

  std::vector<Item> run(const std::vector<Token> &tokens) {
    size_t i = 0;
    sequence(tokens, i, false, 0, 0);
    return std::move(items_);
  }

  // Counts trailing rests too, so it can lie beyond the end of the last item.
  int length() const { return pos_; }

 private:
  // Expands tokens from i until the end or, inside a group, its ")".
  void sequence(const std::vector<Token> &tokens, size_t &i, bool in_group, int transpose,
                int depth) {
    if (depth > MaxDepth)
      throw SongError(tokens.empty() ? track_.loc : tokens[0].loc,
                      "patterns nest too deep (one refers to itself?)");
    while (i < tokens.size()) {
      const Token &t = tokens[i];
      // Leaves i on the ")" so that group() can read the "*N" attached to it.
      if (t.text[0] == ')') {
        if (!in_group) throw SongError(t.loc, "')' without '('");
        return;
      }
      ++i;
      // A bar line adds no time; it only checks the position. That is counted from the start of
      // the section even inside a pattern, so with 16-step bars a "|" at step 32 passes and one at
      // step 36 throws.
      if (t.text == "|") {
        if (pos_ % score_.bar != 0)
          throw SongError(t.loc, "bar line at step " + std::to_string(pos_) +
                                     " of the section, not on a bar boundary (a bar is " +
                                     std::to_string(score_.bar) + " steps)");
      } else if (t.text == "(") {
        group(tokens, i, t, transpose, depth);
      } else if (t.text[0] == '@') {
        // On a drum track a token that begins with "r" still goes to note(), so long rests can be
        // written as "r:16" instead of sixteen dots.
        reference(t, transpose, depth);
      } else if (track_.is_drums() && t.text[0] != 'r') {
        drums(t);
      } else {
        note(t, transpose);
      }
    }
    if (in_group) throw SongError(tokens.back().loc, "'(' without ')'");
  }

  void group(const std::vector<Token> &tokens, size_t &i, const Token &open, int transpose,
             int depth) {
    size_t first = i;
    // The first pass both plays the group and finds its end; the repeats below start again from
    // first with their own index. The last duration carries over between passes: after a 4-step
    // note, "( C4 D4:2 )*2" gives C4 4 steps the first time and 2 the second.
    sequence(tokens, i, true, transpose, depth + 1);
    if (i >= tokens.size()) throw SongError(open.loc, "'(' without ')'");
    const Token &close = tokens[i++];
    int times = 1;
    if (close.text.size() > 1) {
      if (close.text[1] != '*') throw SongError(close.loc, "after ')' only '*N' may follow");
      times = parse_count(close.text.substr(2), close.loc, close.text);
    }
    for (int k = 1; k < times; ++k) {
      size_t j = first;
      sequence(tokens, j, true, transpose, depth + 1);
    }
  }

  void reference(const Token &t, int transpose, int depth) {
    std::string text = t.text.substr(1);
    int times = 1;
    // The repeat is cut off before the transposition, so "@riff+5*2" splits into "riff+5" and 2,
    // then into "riff" and 5. The shift is added to the one already in force, so nested references
    // accumulate.
    size_t star = text.find('*');
    if (star != std::string::npos) {
      times = parse_count(text.substr(star + 1), t.loc, t.text);
      text = text.substr(0, star);
    }
    int shift = 0;
    size_t sign = text.find_first_of("+-");
    if (sign != std::string::npos) {
      shift = parse_count(text.substr(sign + 1), t.loc, t.text);
      if (text[sign] == '-') shift = -shift;
      text = text.substr(0, sign);
    }
    auto found = score_.patterns.find(text);
    if (found == score_.patterns.end()) throw SongError(t.loc, "no pattern named '" + text + "'");
    // Every pass through a pattern starts without a remembered duration, so its first note must
    // state one and all repeats come out alike. Restoring the old value keeps the pattern's
    // durations from leaking into the notes after the reference.
    int saved = last_steps_;
    for (int k = 0; k < times; ++k) {
      last_steps_ = 0;
      size_t j = 0;
      sequence(found->second.tokens, j, false, transpose + shift, depth + 1);
    }
    last_steps_ = saved;
  }

  // Each character takes one step and "." is a silent one: "x..x" from step 8 puts hits at 8 and
  // 11 and ends at 12. Transposition does not apply to drums.
  void drums(const Token &t) {
    for (char c : t.text) {
      if (c != '.') {
        const Hit *hit = nullptr;
        // The search runs to the end, so of several hits with the same symbol the last one counts.
        for (const Hit &h : track_.hits)
          if (h.symbol == c) hit = &h;
        if (!hit)
          throw SongError(t.loc, std::string("track '") + track_.name + "' has no hit '" + c + "'");
        items_.push_back({pos_, 1, {hit->pitch}, hit, t.loc});
      }
      ++pos_;
    }
  }

  void note(const Token &t, int transpose) {
    std::string body = t.text;
    int steps = last_steps_;
    size_t colon = body.rfind(':');
    // Only a colon after the closing bracket gives a duration, as in "[C4 E4]:4".
    if (colon != std::string::npos && body.find(']', colon) == std::string::npos) {
      steps = parse_count(body.substr(colon + 1), t.loc, t.text);
      body = body.substr(0, colon);
    }
    // Catches an explicit ":0" as well as a first note with no earlier duration to keep.
    if (steps <= 0) throw SongError(t.loc, "'" + t.text + "' needs a duration, like ':4'");
    // Rests set it too: after "r:8" a plain "C4" lasts 8 steps.
    last_steps_ = steps;
    std::vector<int> pitches;
    if (body != "r") {
      std::vector<std::string> names;
      if (body.front() == '[') {
        if (body.back() != ']') throw SongError(t.loc, "malformed chord '" + t.text + "'");
        std::string inner = body.substr(1, body.size() - 2);
        size_t at = 0;
        while (at < inner.size()) {
          size_t next = inner.find_first_of(" \t", at);
          if (next == std::string::npos) next = inner.size();
          if (next > at) names.push_back(inner.substr(at, next - at));
          at = next + 1;
        }
      } else {
        names.push_back(body);
      }
      for (const std::string &n : names) {
        int p = parse_pitch(n);
        if (p < 0) throw SongError(t.loc, "'" + n + "' is not a pitch (like C4, F#3, Bb2)");
        p += transpose;
        // Checked after transposing, because the same pattern may fit at one reference and not at
        // another: pitch 103 may go up by 5 but not by 6.
        if (p < 12 || p > 108) throw SongError(t.loc, "'" + n + "' transposed is out of range");
        pitches.push_back(p);
      }
      if (pitches.size() > track_.opl.size())
        throw SongError(t.loc, "chord of " + std::to_string(pitches.size()) + " notes on track '" +
                                   track_.name + "', which has " +
                                   std::to_string(track_.opl.size()) + " OPL-2 channels");
      items_.push_back({pos_, steps, pitches, nullptr, t.loc});
    }
    pos_ += steps;
  }

  const Score &score_;
  const Track &track_;
  std::vector<Item> items_;
  int pos_ = 0;
  int last_steps_ = 0;
};

}  // namespace

// Bars and steps count from 1. With 12 ticks to a step and 16 steps to a bar, tick 242 is step 20
// with 2 ticks over, hence "bar 2 step 5 +2t".
std::string position_name(const Score &score, int tick) {
  int step = tick / score.step;
  std::string name = "bar " + std::to_string(step / score.bar + 1) + " step " +
                     std::to_string(step % score.bar + 1);
  if (tick % score.step) name += " +" + std::to_string(tick % score.step) + "t";
  return name;
}

Arrangement arrange(const Score &score) {
  Arrangement out;
  // Every track gets an entry, even one without notes, so an index into score.tracks is also valid
  // in out.tracks.
  for (const Track &t : score.tracks) out.tracks.push_back({&t, {}});
  int section_start = 0;  // steps
  for (const std::string &name : score.order) {
    // Names must already be resolved: each entry of order needs its section, and each line's track
    // must exist, since the search below stops only at a match.
    const Section &section = *score.find_section(name);
    struct Line {
      size_t track;
      std::vector<Item> items;
      int length;
      SourceLoc loc;
    };
    std::vector<Line> lines;
    int length = 0;
    for (const SectionLine &sl : section.lines) {
      size_t index = 0;
      while (score.tracks[index].name != sl.track) ++index;
      for (const Line &l : lines)
        if (l.track == index)
          throw SongError(
              sl.loc, "track '" + sl.track + "' appears twice in section '" + section.name + "'");
      Expander e(score, score.tracks[index]);
      std::vector<Item> items = e.run(sl.tokens);
      lines.push_back({index, std::move(items), e.length(), sl.loc});
      length = std::max(length, e.length());
    }
    if (length == 0) throw SongError(section.loc, "section '" + section.name + "' is empty");
    for (const Line &l : lines) {
      // Lengths are compared once all lines are expanded, because the longest sets the section's
      // length. A track without a line in the section is simply silent there.
      if (l.length != length)
        throw SongError(l.loc, "track '" + score.tracks[l.track].name + "' lasts " +
                                   std::to_string(l.length) + " steps in section '" + section.name +
                                   "', which lasts " + std::to_string(length));
      const Track &track = score.tracks[l.track];
      for (const Item &item : l.items) {
        Note n;
        // From here on times are in ticks. With 12 ticks to a step and a gate of 1, a 4-step note
        // at step 4 of a section starting at step 64 runs from 816 to 863. A drum hit lasts its
        // own length instead, with no gate taken off.
        n.start = (section_start + item.pos) * score.step;
        n.end =
            item.hit ? n.start + item.hit->length : n.start + item.steps * score.step - track.gate;
        n.pitches = item.pitches;
        n.hit = item.hit;
        n.loc = item.loc;
        if (n.end <= n.start)
          throw SongError(item.loc, "note shorter than the gate of track '" + track.name + "'");
        out.tracks[l.track].notes.push_back(n);
      }
    }
    section_start += length;
  }
  out.length = section_start * score.step;
  for (TrackNotes &tn : out.tracks)
    std::stable_sort(tn.notes.begin(), tn.notes.end(),
                     [](const Note &a, const Note &b) { return a.start < b.start; });
  return out;
}

}  // namespace song
