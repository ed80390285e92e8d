#include "audio/music_player.h"

namespace {

constexpr uint8_t WaitMarker = 0xFF;

// General MIDI percussion on channel 10 (index 9).
constexpr uint8_t ChannelTenController = 0xB9;
constexpr uint8_t ChannelTenNoteOn = 0x99;
constexpr uint8_t AllNotesOff = 0x7B;
constexpr uint8_t DrumVelocity = 0x40;
constexpr uint8_t NoteClosedHiHat = 42;
constexpr uint8_t NoteAcousticSnare = 38;
constexpr uint8_t NoteBassDrum = 36;
constexpr uint8_t NoteOpenHiHat = 46;

uint8_t drum_note(DrumFlags flags) {
  switch (flags) {
    case DrumHiHat:
      return NoteClosedHiHat;
    case DrumSnare:
      return NoteAcousticSnare;
    case DrumBass:
      return NoteBassDrum;
    default:
      return NoteOpenHiHat;
  }
}

}  // namespace

void MusicPlayer::configure(const Settings &record) {
  settings = &record;
  switch (settings->audio_device) {
    case AudioOpl2:
      opl.silence();
      opl.open(settings->opl_option);
      break;
    case AudioMidi:
      midi.close();
      midi.select(settings->midi_option);
      break;
    default:
      settings = nullptr;
      break;
  }
}

void MusicPlayer::load_song(const SongTable &table) {
  if (!settings) return;
  const uint8_t device = settings->audio_device;
  // The rendition index is device - 1; any other device value would index
  // outside the table, so it loads nothing.
  if (device == AudioOpl2) {
    opl.reload();
  } else if (device == AudioMidi) {
    midi.reopen();
  } else {
    return;
  }
  song = &table;
  stream = table.entry[device - 1].stream;
  length = table.entry[device - 1].length;
  position = 0;
  clock = 0;
  due = 0;
}

void MusicPlayer::tick(uint32_t ms) {
  if (!settings) return;
  const uint8_t device = settings->audio_device;
  clock += ms;
  // A wait always sets due to at least the clock, so the loop stops at the
  // first wait it reads and one call never passes two. A stream without any
  // wait would loop for ever; no call reads more than one whole stream.
  uint16_t budget = length;
  while (position < length && due < clock && budget != 0) {
    const uint8_t b = stream[position++];
    --budget;
    if (b == WaitMarker) {
      // A stream never ends on FFh; should one do so, it waits 0 ms rather
      // than read past its end.
      uint8_t n = 0;
      if (position < length) {
        n = stream[position++];
        if (budget != 0) --budget;
      }
      due = clock + n;
    } else if (device == AudioOpl2) {
      opl.write_stream_byte(b);
    } else if (device == AudioMidi) {
      midi.send_byte(b);
    }
    if (position == length) position = 0;
  }
}

void MusicPlayer::hit_drum(DrumFlags flags) {
  if (!settings) return;
  if (settings->audio_device == AudioOpl2) {
    opl.hit_percussion(flags);
  } else if (settings->audio_device == AudioMidi) {
    // Ends the previous hit's note: no note-off is ever sent for it.
    midi.send_byte(ChannelTenController);
    midi.send_byte(AllNotesOff);
    midi.send_byte(0x00);
    midi.send_byte(ChannelTenNoteOn);
    midi.send_byte(drum_note(flags));
    midi.send_byte(DrumVelocity);
  }
}

void MusicPlayer::shutdown() {
  if (!settings) return;
  if (settings->audio_device == AudioOpl2) {
    opl.silence();
  } else if (settings->audio_device == AudioMidi) {
    midi.close();
  }
}
