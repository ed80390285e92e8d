// The file of a recorded session (--record, --replay): what the game read
// from the machine, in the order it read it, so that the same program given
// the same answers plays the same session again. session_codec.h is the one
// place that writes and reads it.
//
//   header   "KRAMBOLO SESSION" (16 bytes), format version (1 byte), build id
//            (32 hexadecimal digits), the parallel port bases (2 x 2 bytes,
//            little-endian), the sound devices present (1 byte: bit 0
//            Adlib, bit 1 MPU-401, bit 2 Sound Blaster, no other bit), the
//            kind of machine that recorded it (1 byte, a Recorder), then
//            the CRC-32 of all of that (4 bytes, little-endian), so that no
//            byte of the header goes unchecked
//   events   one zlib stream to the end of the file; each event a code byte
//            and its fields, numbers as LEB128 (session_codec.h lists them):
//              Ticks   the clock reading minus the one before (mod 2^32),
//                      at most MaxTicksStep; 0 at most MaxSameReadings
//                      times in a row
//              NoKey   key_ready answered 0; KeyWaiting: it answered 1
//              Key     a key read: its KeyCode and the session's time then
//                      (ms since the program started; never less than the
//                      key before's or, by more than 1 ms, the clock's
//                      reading, never more than the session's length)
//              File    a file read: whether it could be read (1 byte), then
//                      the game's buffer as the read left it, whole: its
//                      size and its bytes
//              Break   the run was ended from outside (a signal, the window
//                      closed) in the n-th call of the machine interface
//                      since the event before (n as a number)
//              End     then the exit code (1 byte), how the recording
//                      ended (1 byte, an Ending), the session's length in
//                      ms (at most MaxSessionMs, and as for a key never
//                      less than the clock's reading), the state record
//                      as JSON (length, text) and the last picture:
//                      PictureBytes pixels and DacBytes DAC components;
//                      nothing after it. A recording that stopped at its
//                      bound (AtBound) ends where the next answer would
//                      have taken it past the bound: the session went on
//                      without it, and the exit code is 0; its replay ends
//                      there, as the recorded session stood
//
// What the recording leaves out: port reads and the BIOS's parallel port
// list (bios_lpt_base). The replay's virtual PC answers those itself, on
// the machine the header names; they are the recorded session's answers
// because no port value the core acts on depends on time
// (virtual_pc/io_device.h).
//
// The clock is read a few times a pass and keys rarely, so zlib makes an
// hour of play a few hundred kilobytes at most, and the events of an hour
// take a few megabytes: a replay refuses a file over MaxFileBytes, or events
// over MaxEventBytes, more than a day of play would need. A recorder keeps
// within both (Bounds): it stops where the next answer and the end after it
// would no longer fit, and the session goes on unrecorded.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace session {

inline constexpr char Magic[16] = {'K', 'R', 'A', 'M', 'B', 'O', 'L', 'O',
                                   ' ', 'S', 'E', 'S', 'S', 'I', 'O', 'N'};
inline constexpr uint8_t Version = 3;
inline constexpr int BuildIdLength = 32;
// Where the header's fields start.
inline constexpr int VersionOffset = sizeof Magic;
inline constexpr int BuildIdOffset = VersionOffset + 1;
inline constexpr int LptOffset = BuildIdOffset + BuildIdLength;
inline constexpr int DevicesOffset = LptOffset + 2 * 2;
inline constexpr int RecorderOffset = DevicesOffset + 1;
inline constexpr int CheckedLength = RecorderOffset + 1;  // what the CRC covers
inline constexpr int HeaderLength = CheckedLength + 4;
inline constexpr uint64_t MaxFileBytes = 32u << 20;
inline constexpr uint64_t MaxEventBytes = 128u << 20;
inline constexpr size_t PictureBytes = ScreenBytes;
inline constexpr size_t DacBytes = DacEntries * 3;
// The state record's JSON is a few kilobytes at most (the playfield's
// cells, a few numbers), so this much room always holds it.
inline constexpr size_t MaxStateJsonBytes = 16u << 10;
// The most the end of a recording takes: a Break (a run is ended from
// outside once at most; its code and a number of at most 10 bytes), then
// the End (its code, exit code and ending, two numbers, the state record
// and the picture). A recorder keeps this much room after every answer.
inline constexpr size_t EndReserve =
    (1 + 10) + (3 + 2 * 10 + MaxStateJsonBytes + PictureBytes + DacBytes);

// The most a recording holds: a replay refuses more, so no recorder writes
// more. Builds of the program hold the format's; a test may lower them for
// a recorder and its replay alike.
struct Bounds {
  uint64_t file_bytes = MaxFileBytes;
  uint64_t event_bytes = MaxEventBytes;
};
// The longest step of the game's clock from one reading to the next: a
// machine counts a longer gap as a stall (the desktop: a gap of over 250 ms,
// a stopped process, is 1 ms), so a recording with a longer one was made by
// no session. The session's own time (a key's, the length) has no such
// bound: a stopped session's keys come late.
inline constexpr uint32_t MaxTicksStep = 1000;
// The most readings of one value of the clock in a row. A running clock
// moves on every millisecond, and the game idles or waits for the retrace
// between its readings, so a session reads one value a few times; a replay
// spends 1 µs of its machine's time on each reading, so this many would
// hold its clock still for longer than the clock's longest step.
inline constexpr uint64_t MaxSameReadings = uint64_t{MaxTicksStep} * 1000;
// The latest time a session's events may carry (ms since the program
// started): every machine counts that time in microseconds in 64 bits.
inline constexpr uint64_t MaxSessionMs = UINT64_MAX / 1000;

enum class Code : uint8_t {
  Ticks = 1,
  NoKey = 2,
  KeyWaiting = 3,
  Key = 4,
  File = 5,
  End = 6,
  Break = 7
};

// How a recording ended: the program exited, or the recording stopped at
// its bound while the session went on.
enum class Ending : uint8_t { Exit = 0, AtBound = 1 };
inline constexpr uint8_t LastEnding = 1;

enum DeviceBits : uint8_t { HasAdlib = 1, HasMpu401 = 2, HasSb = 4, AllDevices = 7 };

// Where a session was played: told to whoever checks a recording, and no
// part of how it replays.
enum class Recorder : uint8_t { Desktop = 1, Page = 2, Headless = 3 };
inline constexpr uint8_t LastRecorder = 3;
// In a sentence: "recorded on the desktop".
inline const char *recorder_name(Recorder r) {
  switch (r) {
    case Recorder::Desktop:
      return "the desktop";
    case Recorder::Page:
      return "the web page";
    case Recorder::Headless:
      return "the headless runner";
  }
  return "an unknown machine";
}

}  // namespace session
