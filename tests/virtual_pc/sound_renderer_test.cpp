// The renderer: events at their own sample whatever the buffer size, the
// General MIDI synthesiser, and its failure without a soundfont.
#include "virtual_pc/sound_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// A plain sine tone on OPL-2 channel 0 at full level: the modulator is
// silent (total level 3Fh), the carrier sounds alone (additive connection).
const uint8_t ToneVoice[][2] = {
    {0x20, 0x01}, {0x40, 0x3F}, {0x60, 0xF0}, {0x80, 0x00}, {0x23, 0x01},
    {0x43, 0x00}, {0x63, 0xF0}, {0x83, 0x00}, {0xC0, 0x01}, {0xA0, 0x44},
};
constexpr uint8_t KeyOnReg = 0xB0, KeyOnValue = 0x32;

bool have_default_soundfont() {
  std::FILE *f = std::fopen(DefaultSoundfonts[0], "rb");
  if (f) std::fclose(f);
  return f != nullptr;
}

void queue_opl_tone(SoundRenderer &r, uint64_t key_on_us) {
  for (const auto &p : ToneVoice) r.sound_event({0, TargetOplAdlib, p[0], p[1]});
  r.sound_event({key_on_us, TargetOplAdlib, KeyOnReg, KeyOnValue});
}

void queue_midi_note(SoundRenderer &r, uint64_t note_on_us) {
  for (uint8_t b : {0xC0, 0x00}) r.sound_event({0, TargetMidi, b, 0});
  for (uint8_t b : {0x90, 0x3C, 0x7F}) r.sound_event({note_on_us, TargetMidi, b, 0});
}

std::vector<int16_t> render_in_chunks(SoundRenderer &r, size_t frames, size_t chunk) {
  std::vector<int16_t> out(frames * 2);
  for (size_t done = 0; done < frames; done += chunk)
    r.render(out.data() + done * 2, std::min(chunk, frames - done));
  return out;
}

// The emulated chip answers a key-on one sample late (its output stage is
// pipelined), and takes a burst of writes at one per two of its samples.
constexpr size_t ChipLatency = 2;

size_t first_sound(const std::vector<int16_t> &s) {
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] != 0) return i / 2;
  return s.size() / 2;
}

double rms(const std::vector<int16_t> &s) {
  double sum = 0;
  for (int16_t v : s) sum += double(v) * v;
  return std::sqrt(sum / s.size());
}

constexpr size_t Frames = 4800;
const size_t Chunks[] = {1, 7, 479, 481, 1000, Frames};

TEST(SoundRenderer, OplKeyOnSoundsFromItsOwnSampleWhateverTheBufferSize) {
  // A key-on at 10 ms belongs to frame 480. Two renderers at once: nothing
  // is shared between them.
  SoundRenderer whole({.builtin_midi = false});
  queue_opl_tone(whole, 10000);
  const std::vector<int16_t> reference = render_in_chunks(whole, Frames, Frames);
  EXPECT_GE(first_sound(reference), 480u);
  EXPECT_LE(first_sound(reference), 480u + ChipLatency);
  for (size_t chunk : Chunks) {
    SoundRenderer r({.builtin_midi = false});
    queue_opl_tone(r, 10000);
    EXPECT_EQ(render_in_chunks(r, Frames, chunk), reference) << "chunk " << chunk;
    EXPECT_EQ(r.frames_rendered(), Frames);
  }
}

TEST(SoundRenderer, EventsFromThePastApplyAtOnce) {
  SoundRenderer r({.builtin_midi = false});
  std::vector<int16_t> out(960 * 2);
  EXPECT_EQ(r.render(out.data(), 960), 20000u);
  // Already rendered: the whole burst (voice and key-on) is handed to the
  // chip before the next frame and sounds within a millisecond.
  queue_opl_tone(r, 5000);
  r.render(out.data(), 960);
  EXPECT_LT(first_sound(out), 48u);
}

TEST(SoundRenderer, MidiNoteSoundsAtTheLevelOfAFullOplTone) {
  if (!have_default_soundfont()) GTEST_SKIP() << "no soundfont at " << DefaultSoundfonts[0];
  SoundRenderer midi;
  ASSERT_TRUE(midi.midi_ready()) << midi.midi_error();
  queue_midi_note(midi, 10000);
  const std::vector<int16_t> piano = render_in_chunks(midi, 24000, 24000);
  EXPECT_GE(first_sound(piano), 480u);
  EXPECT_LT(first_sound(piano), 480u + 64);

  SoundRenderer opl({.builtin_midi = false});
  queue_opl_tone(opl, 10000);
  const double ratio = rms(piano) / rms(render_in_chunks(opl, 24000, 24000));
  EXPECT_GT(ratio, 0.5);
  EXPECT_LT(ratio, 2.0);
}

TEST(SoundRenderer, MidiTimingDoesNotDependOnTheBufferSize) {
  if (!have_default_soundfont()) GTEST_SKIP() << "no soundfont at " << DefaultSoundfonts[0];
  auto run = [](size_t chunk) {
    SoundRenderer r;
    queue_midi_note(r, 3000);
    for (uint8_t b : {0x99, 0x26, 0x60}) r.sound_event({51234, TargetMidi, b, 0});
    for (uint8_t b : {0x90, 0x3C, 0x00}) r.sound_event({80001, TargetMidi, b, 0});
    return render_in_chunks(r, Frames, chunk);
  };
  const std::vector<int16_t> reference = run(Frames);
  for (size_t chunk : Chunks) EXPECT_EQ(run(chunk), reference) << "chunk " << chunk;
}

// What is not a regular file is no soundfont: never read (a FIFO would
// block, a device would be read for ever), and said as a missing one is.
TEST(SoundRenderer, WhatIsNotARegularFileIsNoSoundfont) {
  for (const char *place : {"/tmp", "/dev/zero"}) {
    SCOPED_TRACE(place);
    SoundRenderer r({.soundfont = place});
    EXPECT_FALSE(r.midi_ready());
    EXPECT_EQ(std::string(r.midi_error()),
              std::string("cannot read soundfont ") + place + ": not a regular file");
  }
}

TEST(SoundRenderer, WithoutSoundfontMidiIsSilentAndOplPlaysOn) {
  SoundRenderer r({.soundfont = "/nonexistent/none.sf2"});
  EXPECT_FALSE(r.midi_ready());
  EXPECT_NE(std::string(r.midi_error()).find("/nonexistent/none.sf2"), std::string::npos);
  queue_midi_note(r, 0);
  EXPECT_EQ(first_sound(render_in_chunks(r, Frames, 100)), Frames);
  queue_opl_tone(r, 120000);
  const size_t opl_start = first_sound(render_in_chunks(r, Frames, 100));
  EXPECT_GE(opl_start, 960u);
  EXPECT_LE(opl_start, 960u + ChipLatency);
}

}  // namespace
