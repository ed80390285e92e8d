// The page's side of page.h, as calls into the object the page hands the
// module (Module.machine, web/game/machine.js).
#include "targets/web/page.h"

#include <emscripten.h>

// clang-format off
EM_JS(double, page_now_us, (), { return Module.machine.nowUs(); });

// The await suspends the C++ caller until the page's promise settles, so code after a wait can
// count on its having ended.
EM_ASYNC_JS(void, page_wait_js, (double deadline_us, int until_key), {
  await Module.machine.wait(deadline_us, until_key !== 0);
});

EM_JS(int, page_keys_waiting, (), { return Module.machine.keysWaiting(); });
EM_JS(uint16_t, page_take_key, (), { return Module.machine.takeKey(); });

// Passes the live heap and the picture's byte address, not a copy as the calls below do.
EM_JS(void, page_show_screen, (const uint32_t *rgba), {
  Module.machine.showScreen(HEAPU8, rgba);
});
EM_JS(void, page_video_mode, (uint8_t mode), { Module.machine.videoMode(mode); });

// Each record is 16 bytes, so 3 events copy 48. The slice is needed because SoundBatch refills its
// array after the call, and because .buffer of a mere view would be the whole heap.
EM_JS(void, page_sound_events, (const uint8_t *bytes, uint32_t count, double now_us), {
  Module.machine.soundEvents(HEAPU8.slice(bytes, bytes + count * 16).buffer, now_us);
});

// A record longer than count is cut to it; a shorter one still returns 1 and leaves the buffer's
// tail untouched.
EM_JS(int, page_read_record_js, (void *buffer, uint16_t count), {
  const bytes = Module.machine.readRecord();
  if (!bytes) return 0;
  HEAPU8.set(bytes.subarray(0, count), buffer);
  return 1;
});
EM_JS(void, page_write_record, (const void *buffer, uint16_t count), {
  Module.machine.writeRecord(HEAPU8.slice(buffer, buffer + count));
});

EM_JS(void, page_recording_piece, (const uint8_t *events, uint32_t events_size), {
  Module.machine.recordingPiece(HEAPU8.slice(events, events + events_size));
});

// A score of 0 is passed on as 0; only a negative one becomes null.
EM_JS(void, page_recording,
      (const uint8_t *header, uint32_t header_size, const uint8_t *events, uint32_t events_size,
       bool at_bound, double score), {
  Module.machine.recording(HEAPU8.slice(header, header + header_size),
                           HEAPU8.slice(events, events + events_size), at_bound !== 0,
                           score < 0 ? null : score);
});

// An empty part gives 0, distinct from -1, so main() tests for >= 0.
EM_JS(int32_t, page_watched_size, (int part), {
  const watched = Module.machine.watched();
  return watched ? watched.parts[part].length : -1;
});
// Call only after page_watched_size() gave 0 or more: a null watched() would throw here.
EM_JS(void, page_watched_copy, (int part, void *buffer), {
  HEAPU8.set(Module.machine.watched().parts[part], buffer);
});
EM_JS(int, page_watched_inflated, (), { return Module.machine.watched().inflated; });
EM_JS(void, page_watch_refused, (const char *reason), {
  Module.machine.refused(UTF8ToString(reason));
});

// The promise never resolves, so the suspended stack never resumes in page_exit().
EM_ASYNC_JS(void, page_exit_js, (int code, double score), {
  Module.machine.exit(code, score < 0 ? null : score);
  await new Promise(() => {});
});
// clang-format on

extern "C" {

void page_wait(double deadline_us, bool until_key) { page_wait_js(deadline_us, until_key); }

bool page_read_record(void *buffer, uint16_t count) {
  return page_read_record_js(buffer, count) != 0;
}

void page_exit(int code, double score) {
  page_exit_js(code, score);
  __builtin_unreachable();  // the wait above never ends
}

}  // extern "C"
