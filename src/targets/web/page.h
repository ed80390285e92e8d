// What the web target asks of the page around it (web/game/machine.js): the
// page's clock, its keyboard and touch pad, its canvas, its sound and its
// storage; and the one thing the page asks of it. The waits return to the
// browser until they end.
#pragma once

#include <stdint.h>

extern "C" {

// The machine's time in microseconds: the page's clock, less every moment
// the page was hidden.
double page_now_us();

// Until the machine's time reaches deadline_us; with until_key, a key that
// comes in ends the wait at once.
void page_wait(double deadline_us, bool until_key);

// The page's keyboard buffer: how many keys wait, and the first of them.
int page_keys_waiting();
uint16_t page_take_key();

// A new picture for the canvas: 320x200 pixels of RGBA bytes, which the page
// draws before the wait returns to the browser.
void page_show_screen(const uint32_t *rgba);
void page_video_mode(uint8_t mode);

// Packed sound events (sound_batch.h), stamped with the machine's time.
void page_sound_events(const uint8_t *bytes, uint32_t count, double now_us);

// The high-score record: up to count bytes of it read into buffer (false:
// none), or the bytes offered to the page's store, which keeps them only
// when they beat what it holds.
bool page_read_record(void *buffer, uint16_t count);
void page_write_record(const void *buffer, uint16_t count);

// The recording of the session: its events in pieces as they come, then at
// its end the header and the last piece, which the page compresses behind
// it. at_bound: the recording stopped at its bound and the game goes on;
// score: the game's score where the recording ends (negative: no game).
void page_recording_piece(const uint8_t *events, uint32_t events_size);
void page_recording(const uint8_t *header, uint32_t header_size, const uint8_t *events,
                    uint32_t events_size, bool at_bound, double score);

// A recording the page asks the module to play instead of a game: the size
// of a part of it (the file's bytes, its events as the page inflated them,
// its name in UTF-8), or -1 while the page asks for a game; its bytes, into
// a buffer of that size; and how the page's inflation of the events came
// out (WatchedWhole, WatchedDamaged, WatchedTooLong).
enum WatchedPart { WatchedFile = 0, WatchedEvents = 1, WatchedName = 2 };
enum WatchedInflation { WatchedWhole = 0, WatchedDamaged = 1, WatchedTooLong = 2 };
int32_t page_watched_size(int part);
void page_watched_copy(int part, void *buffer);
int page_watched_inflated();
// The recording cannot be played: the one-line reason.
void page_watch_refused(const char *reason);

// The program has ended with the code; the page shows its end view, with
// the score of the game played (negative: the run ended before a game).
// Never returns.
[[noreturn]] void page_exit(int code, double score);

// What the page asks of the module, between the game's waits: the score of
// a game that beats the record it began with and has not saved it yet,
// else 0. A page left in the middle of a game (closed, reloaded, or hidden
// and perhaps never shown again) offers it to its store, as a window closed
// in a game keeps the score on the desktop.
uint32_t page_beaten_score();

}  // extern "C"
