// Both renditions are built from one list of timed events, so each tick that
// has an event in either rendition becomes a burst in both, and the waits
// between bursts are the same bytes in both streams.
#include "render.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "opl_pitch.h"

namespace song {

namespace {

// Sequence within one tick. A MIDI key may end and be struck again in the same tick, so the
// key-off must come first or it would silence the new note. Voice registers must be set before the
// key-on that uses them.
enum Order { OrderKeyOff = 0, OrderVoice = 1, OrderKeyOn = 2 };

struct Event {
  int tick;
  int order;
  // Running number from add(), which settles ties between events of the same order.
  int seq;
  std::vector<uint8_t> bytes;
};

struct Burst {
  std::vector<Event> opl;
  std::vector<Event> midi;
};

std::string hex(int v) {
  const char *digits = "0123456789ABCDEF";
  return std::string{digits[(v >> 4) & 15], digits[v & 15]} + "h";
}

// Operators of channel c sit at offsets 0-2, 8-10, 16-18 (modulators) and
// three above them (carriers).
int modulator_offset(int channel) { return (channel / 3) * 8 + channel % 3; }

void pair(std::vector<uint8_t> &out, int reg, int value, const SourceLoc &loc,
          const std::string &what) {
  // Testing the value is enough: the highest register written is E0h + 21 = F5h, so a register
  // byte is never mistaken for a wait.
  if (value == 0xFF)
    throw SongError(loc, what + " gives register " + hex(reg) +
                             " the value FFh, which a song stream cannot carry (FFh starts a "
                             "wait); change one of the settings");
  out.push_back(static_cast<uint8_t>(reg));
  out.push_back(static_cast<uint8_t>(value));
}

// Packs the settings into five registers. Attack 12 with decay 4 gives C4h, while attack 15 with
// decay 15 would give FFh and is refused, as are sustain and release both at 15, ksl 3 with level
// 63, and all flags with mult 15.
void operator_pairs(std::vector<uint8_t> &out, const Operator &op, int offset,
                    const Instrument &ins, const char *which) {
  std::string what = "instrument '" + ins.name + "' " + which;
  pair(out, 0x20 + offset,
       (op.tremolo << 7) | (op.vibrato << 6) | (op.hold << 5) | (op.ksr << 4) | op.mult, ins.loc,
       what + " (flags, mult)");
  pair(out, 0x40 + offset, (op.ksl << 6) | op.level, ins.loc, what + " (ksl, level)");
  pair(out, 0x60 + offset, (op.attack << 4) | op.decay, ins.loc, what + " (attack, decay)");
  pair(out, 0x80 + offset, (op.sustain << 4) | op.release, ins.loc, what + " (sustain, release)");
  pair(out, 0xE0 + offset, op.wave, ins.loc, what + " (wave)");
}

// Yields eleven pairs, five for each operator and one for the channel. Channel 4 has its modulator
// at 1 * 8 + 1 = 9 and its carrier at 12, so their first registers are 29h and 2Ch.
std::vector<uint8_t> voice_pairs(const Instrument &ins, int channel) {
  std::vector<uint8_t> out;
  operator_pairs(out, ins.mod, modulator_offset(channel), ins, "modulator");
  operator_pairs(out, ins.car, modulator_offset(channel) + 3, ins, "carrier");
  pair(out, 0xC0 + channel, (ins.feedback << 1) | ins.connection, ins.loc,
       "instrument '" + ins.name + "' (feedback, connection)");
  return out;
}

// One pitch of a note as it lands on one OPL-2 channel; end is the tick of its key-off.
struct ChannelNote {
  int start;
  int end;
  int pitch;
  const Instrument *instrument;
  SourceLoc loc;
};

// Collects the events of both renditions in bursts_ by tick, then lays them out as rows. Both
// collect steps must come before assemble(), which takes tick 0 out of the map and gives each
// remaining row the same place in both streams. The score and the arrangement are held by
// reference and must outlive the Builder. It serves one run, since its maps and seq_ are never
// reset.
class Builder {
 public:
  Builder(const Score &score, const Arrangement &arrangement)
      : score_(score), arrangement_(arrangement) {}

  SongStreams run() {
    collect_opl();
    collect_midi();
    return assemble();
  }

 private:
  // The first event of a tick creates its burst, which is what gives the other rendition a row
  // there too.
  void add(bool opl, int tick, int order, std::vector<uint8_t> bytes) {
    Burst &b = bursts_[tick];
    (opl ? b.opl : b.midi).push_back({tick, order, seq_++, std::move(bytes)});
  }

  // Spreads the pitches of each note over the channels of its track, then walks every channel in
  // time order. Working by channel lets it follow which instrument is loaded and compare each note
  // with the one before it.
  void collect_opl() {
    std::map<int, std::vector<ChannelNote>> channels;
    std::map<int, const Track *> owner;
    for (const TrackNotes &tn : arrangement_.tracks) {
      const Track &t = *tn.track;
      if (t.is_drums() && t.opl.size() != 1)
        throw SongError(t.loc, "a drum track plays on one OPL-2 channel");
      for (int c : t.opl) {
        // A channel belongs to one track, and naming it twice in the same opl= list is refused as
        // well.
        if (owner.count(c))
          throw SongError(t.loc, "OPL-2 channel " + std::to_string(c) + " is also used by track '" +
                                     owner[c]->name + "'");
        owner[c] = &t;
      }
      for (const Note &n : tn.notes) {
        for (size_t k = 0; k < n.pitches.size(); ++k) {
          // parse_score() has already checked that the instruments named by tracks and hits exist.
          const Instrument *ins = score_.find_instrument(n.hit ? n.hit->instrument : t.instrument);
          channels[t.opl[k]].push_back({n.start, n.end, n.pitches[k], ins, n.loc});
        }
      }
    }
    for (auto &[channel, notes] : channels) {
      std::stable_sort(notes.begin(), notes.end(), [](const ChannelNote &a, const ChannelNote &b) {
        return a.start < b.start;
      });
      const Instrument *loaded = nullptr;
      for (size_t i = 0; i < notes.size(); ++i) {
        const ChannelNote &n = notes[i];
        // At least one tick must lie between key-off and the next key-on: after a note that ends
        // at tick 8, the next may start at 9 but not at 8.
        if (i > 0 && n.start <= notes[i - 1].end)
          throw SongError(n.loc, "on OPL-2 channel " + std::to_string(channel) + " this note (" +
                                     position_name(score_, n.start) +
                                     ") strikes before the previous one (line " +
                                     std::to_string(notes[i - 1].loc.line) +
                                     ") is keyed off a tick earlier; give the track a gate");
        if (n.instrument != loaded) {
          // The channel's first voice goes into the opening, so each pass starts with it again
          // even if a later note has changed it. After that a voice is sent only when the
          // instrument differs from the loaded one.
          if (!loaded)
            opening_voices_[channel] = voice_pairs(*n.instrument, channel);
          else
            add(true, n.start, OrderVoice, voice_pairs(*n.instrument, channel));
          loaded = n.instrument;
        }
        OplPitch p = opl_pitch(n.pitch);
        // The block takes bits 2 to 4 and the top of the F-number bits 0 and 1. A4 is block 4 with
        // F-number 580 (244h), so high is 12h; the key-on writes 44h and then 32h, with bit 5 as
        // the key.
        int high = (p.block << 2) | (p.fnum >> 8);
        std::vector<uint8_t> on;
        pair(on, 0xA0 + channel, p.fnum & 0xFF, n.loc, "the note's F-number");
        pair(on, 0xB0 + channel, 0x20 | high, n.loc, "the note's key-on");
        add(true, n.start, OrderKeyOn, on);
        std::vector<uint8_t> off;
        // The block and the upper F-number bits are written again, so the note keeps its pitch
        // while it dies away.
        pair(off, 0xB0 + channel, high, n.loc, "the note's key-off");
        add(true, n.end, OrderKeyOff, off);
      }
    }
  }

  void collect_midi() {
    std::map<int, std::pair<int, const Track *>> programs;
    for (const TrackNotes &tn : arrangement_.tracks) {
      const Track &t = *tn.track;
      // Channels count from 1 in the score and from 0 in the status byte, so channel 10 gives 99h.
      int status = 0x90 | (t.gm - 1);
      if (t.is_drums() != (t.gm == 10))
        throw SongError(t.loc, t.is_drums() ? "a drum track plays on General MIDI channel 10"
                                            : "General MIDI channel 10 is percussion only");
      if (!t.is_drums()) {
        int program = score_.find_instrument(t.instrument)->program;
        auto found = programs.find(t.gm);
        if (found != programs.end() && found->second.first != program)
          throw SongError(t.loc, "General MIDI channel " + std::to_string(t.gm) +
                                     " already plays program " +
                                     std::to_string(found->second.first) + " for track '" +
                                     found->second.second->name + "'");
        // Replaces the track of an earlier entry, so the message above names the latest track on
        // the channel.
        programs[t.gm] = {program, &t};
      }
      for (const Note &n : tn.notes) {
        for (int pitch : n.pitches) {
          int key = n.hit ? n.hit->note : pitch;
          int velocity = n.hit ? n.hit->velocity : t.velocity;
          add(false, n.start, OrderKeyOn,
              {static_cast<uint8_t>(status), static_cast<uint8_t>(key),
               static_cast<uint8_t>(velocity)});
          add(false, n.end, OrderKeyOff,
              {static_cast<uint8_t>(status), static_cast<uint8_t>(key), 0});
          // The key of a hit comes from the hit and not from its pitches, so one strike covers the
          // whole note.
          if (n.hit) break;
        }
      }
    }
    refuse_overlapping_keys();
    for (auto &[gm, p] : programs)
      opening_programs_.insert(opening_programs_.end(), {static_cast<uint8_t>(0xC0 | (gm - 1)),
                                                         static_cast<uint8_t>(p.first)});
  }

  // Tracks may share a General MIDI channel (the same program), and a chord
  // may name a key twice: a key struck again while it sounds would be one
  // note to the synthesiser, with one release too many.
  void refuse_overlapping_keys() const {
    struct Strike {
      int channel, key, start, end;
      const SourceLoc *loc;
    };
    std::vector<Strike> strikes;
    for (const TrackNotes &tn : arrangement_.tracks)
      for (const Note &n : tn.notes)
        for (int pitch : n.pitches) {
          strikes.push_back({tn.track->gm, n.hit ? n.hit->note : pitch, n.start, n.end, &n.loc});
          if (n.hit) break;
        }
    std::stable_sort(strikes.begin(), strikes.end(), [](const Strike &a, const Strike &b) {
      // Brings the strikes of one key together in time order, so that comparing neighbours is
      // enough.
      return std::tie(a.channel, a.key, a.start) < std::tie(b.channel, b.key, b.start);
    });
    for (size_t i = 1; i < strikes.size(); ++i) {
      const Strike &was = strikes[i - 1], &now = strikes[i];
      // A strike at the very tick where the previous note ends is allowed, because flatten() puts
      // the key-off first.
      if (now.channel == was.channel && now.key == was.key && now.start < was.end)
        throw SongError(*now.loc, "on General MIDI channel " + std::to_string(now.channel) +
                                      " key " + std::to_string(now.key) + " is struck (" +
                                      position_name(score_, now.start) +
                                      ") while the note of line " + std::to_string(was.loc->line) +
                                      " still sounds");
    }
  }

  // Sorts the caller's events in place before joining their bytes. The sort also matters for the
  // loop point, where moved key-offs were appended behind events that may include key-ons.
  static std::vector<uint8_t> flatten(std::vector<Event> &events) {
    std::stable_sort(events.begin(), events.end(), [](const Event &a, const Event &b) {
      return a.order != b.order ? a.order < b.order : a.seq < b.seq;
    });
    std::vector<uint8_t> out;
    for (const Event &e : events) out.insert(out.end(), e.bytes.begin(), e.bytes.end());
    return out;
  }

  SongStreams assemble() {
    const int length = arrangement_.length;
    // The opening: rhythm off, every channel's voice, then the notes of the
    // first tick, cut into even bursts of at most MaxBurstPairs pairs, the first
    // notes all in the last one so that they sound together.
    std::vector<uint8_t> opening = {0xBD, 0x00};
    for (auto &[channel, bytes] : opening_voices_)
      opening.insert(opening.end(), bytes.begin(), bytes.end());
    // The first tick is copied out and erased, since it becomes part of the opening and must not
    // get a second row. If the score begins with a rest, this yields an empty burst.
    Burst first = bursts_[0];
    bursts_.erase(0);
    std::vector<uint8_t> first_opl = flatten(first.opl);
    std::vector<uint8_t> first_midi = flatten(first.midi);
    opening.insert(opening.end(), first_opl.begin(), first_opl.end());
    std::vector<size_t> cuts;  // pair counts of the opening bursts
    const size_t pairs = opening.size() / 2, first_pairs = first_opl.size() / 2;
    // Rounds up. With a limit of 16, 40 pairs would make three parts of 14, 13 and 13, the larger
    // ones first.
    const size_t parts = (pairs + MaxBurstPairs - 1) / MaxBurstPairs;
    for (size_t i = 0; i < parts; ++i) cuts.push_back(pairs / parts + (i < pairs % parts));
    if (cuts.back() < first_pairs) {
      // Keep the first notes together: the last burst takes them all.
      size_t rest = pairs - first_pairs;
      cuts.assign(parts - 1, 0);
      for (size_t i = 0; i + 1 < parts; ++i)
        cuts[i] = rest / (parts - 1) + (i < rest % (parts - 1));
      cuts.push_back(first_pairs);
    }
    const int opening_ticks = static_cast<int>(cuts.size());
    // Grid tick t plays at tick t + opening_ticks - 1 of the pass. The pass
    // must still last `length` ticks so that the loop keeps the beat: the
    // stream ends (and starts again) at grid tick loop_point; key-offs after
    // it move onto it.
    const int loop_point = length - (opening_ticks - 1);
    std::map<int, Burst> timed;
    for (auto &[tick, burst] : bursts_) {
      // For a length of 192 and three opening bursts, loop_point is 190, which plays at pass tick
      // 190 + 2 = 192, the very end. Key-offs at 191 and 192 move to 190.
      if (tick <= loop_point) {
        timed[tick] = burst;
        continue;
      }
      // Voice changes count as strikes here, since only a key-off can move without shifting a
      // note.
      auto strikes = [](const Event &e) { return e.order != OrderKeyOff; };
      if (tick > length || std::any_of(burst.opl.begin(), burst.opl.end(), strikes) ||
          std::any_of(burst.midi.begin(), burst.midi.end(), strikes))
        throw SongError(score_.order_loc, "a note starts within the last " +
                                              std::to_string(opening_ticks) +
                                              " ticks of the song; its opening needs them");
      Burst &end = timed[loop_point];
      end.opl.insert(end.opl.end(), burst.opl.begin(), burst.opl.end());
      end.midi.insert(end.midi.end(), burst.midi.begin(), burst.midi.end());
    }

    SongStreams out;
    std::vector<int> ticks;  // pass tick of each row
    size_t at = 0;
    for (size_t i = 0; i < cuts.size(); ++i) {
      std::string label = "opening " + std::to_string(i + 1) + "/" + std::to_string(cuts.size());
      Row opl{label, {opening.begin() + at * 2, opening.begin() + (at + cuts[i]) * 2}, {}};
      Row midi{label, {}, {}};
      // The programs go out with the first burst, ahead of the first notes even when the opening
      // has only one.
      if (i == 0) midi.data = opening_programs_;
      if (i + 1 == cuts.size()) {
        opl.label = midi.label = label + ", " + position_name(score_, 0);
        midi.data.insert(midi.data.end(), first_midi.begin(), first_midi.end());
      }
      at += cuts[i];
      out.opl.rows.push_back(opl);
      out.midi.rows.push_back(midi);
      ticks.push_back(static_cast<int>(i));
    }
    for (auto &[tick, burst] : timed) {
      std::string label =
          tick == loop_point && tick != length ? "loop point" : position_name(score_, tick);
      out.opl.rows.push_back({label, flatten(burst.opl), {}});
      out.midi.rows.push_back({label, flatten(burst.midi), {}});
      // After three opening bursts at pass ticks 0, 1 and 2, grid tick 1 follows at pass tick 3.
      ticks.push_back(tick + opening_ticks - 1);
    }
    // A closing entry, so that the last row also waits until the pass ends. A row already at that
    // tick gets no wait, because wait_bytes(0) is empty.
    ticks.push_back(length);
    for (size_t i = 0; i + 1 < ticks.size(); ++i) {
      std::vector<uint8_t> w = wait_bytes(ticks[i + 1] - ticks[i]);
      out.opl.rows[i].wait = w;
      out.midi.rows[i].wait = w;
    }
    out.pass_ticks = length;
    return out;
  }

  const Score &score_;
  const Arrangement &arrangement_;
  // Events by grid tick; the order of the map is the order of playing.
  std::map<int, Burst> bursts_;
  std::map<int, std::vector<uint8_t>> opening_voices_;
  std::vector<uint8_t> opening_programs_;
  // Shared by both renditions, so numbers within one stream may have gaps but still rise.
  int seq_ = 0;
};

}  // namespace

std::vector<uint8_t> Rendition::bytes() const {
  std::vector<uint8_t> out;
  for (const Row &r : rows) {
    out.insert(out.end(), r.data.begin(), r.data.end());
    out.insert(out.end(), r.wait.begin(), r.wait.end());
  }
  return out;
}

// Three ticks give FFh 28, and 28 div 10 + 1 = 3. 27 ticks are split into FFh 255 and FFh 8, which
// count as 26 and 1.
std::vector<uint8_t> wait_bytes(int ticks) {
  // 10 (t - 1) + 8 lasts t ticks and is what a reader would expect of
  // "n ms" to within 2 ms; 255 is the longest single wait (26 ticks).
  std::vector<uint8_t> out;
  while (ticks > 0) {
    int t = std::min(ticks, 26);
    out.push_back(0xFF);
    out.push_back(static_cast<uint8_t>(std::min(10 * (t - 1) + 8, 255)));
    ticks -= t;
  }
  return out;
}

SongStreams render(const Score &score, const Arrangement &arrangement) {
  return Builder(score, arrangement).run();
}

}  // namespace song
