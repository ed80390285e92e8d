/*
 * Copies a recording through a full decode and encode, with hooks that alter it on the way. The
 * three public rewriters all go through write_again and differ only in the hooks they pass: one
 * for the whole event list, one for writing each event, one for the End. The End is rebuilt from
 * what the replay holds and goes out last, through finish. check_header_again stands apart and
 * works on raw header bytes.
 */
#include "support/session_rewrite.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <variant>

#include "targets/host/session_files/session_record.h"
#include "targets/host/session_files/session_replay.h"

namespace {

// The recording at from written to to: the events before the End as edit
// leaves their list, each as each writes it, the End as end_change changes
// it.
void write_again(const std::filesystem::path &from, const std::filesystem::path &to,
                 const std::function<void(std::vector<session::Event> &)> &edit,
                 const std::function<void(SessionRecord &, const session::Event &)> &each,
                 const std::function<void(session::Event &)> &end_change) {
  // The End built below only points into this replay's state, pixels and palette, so the replay
  // has to live until finish returns. A failed ASSERT leaves this function alone: the test that
  // called it goes on unless it checks for the failure itself.
  SessionReplay replay;
  std::string error;
  ASSERT_TRUE(replay.load(from.string(), error)) << error;
  SessionRecord record;
  ASSERT_TRUE(record.open(to.string(), replay.pc(), replay.recorder(), error)) << error;
  session::EventReader reader(replay.events());
  std::vector<session::Event> events;
  for (session::Event event; reader.next(event) == session::EventReader::Whole;)
    events.push_back(event);
  if (edit) edit(events);
  for (const session::Event &event : events) each(record, event);
  session::End end{
      static_cast<uint8_t>(replay.exit_code()),
      replay.session_ms(),
      {reinterpret_cast<const uint8_t *>(replay.state_json().data()), replay.state_json().size()},
      {replay.pixels().data(), replay.pixels().size()},
      {replay.dac().data(), replay.dac().size()},
      replay.ending()};
  // The hook takes any event, so the End travels as the variant and is taken out again; a hook
  // that puts another kind in its place makes std::get throw.
  session::Event last = end;
  if (end_change) end_change(last);
  end = std::get<session::End>(last);
  // finish gets bare pointers for the picture and the palette, so their lengths are checked while
  // they are still known.
  ASSERT_EQ(end.pixels.size, session::PictureBytes);
  ASSERT_EQ(end.dac.size, session::DacBytes);
  ASSERT_TRUE(record.finish(
      end.exit_code, end.session_ms,
      std::string(reinterpret_cast<const char *>(end.state_json.data), end.state_json.size),
      end.pixels.data, reinterpret_cast<const uint8_t(*)[3]>(end.dac.data), end.ending));
}

void write_as_it_is(SessionRecord &record, const session::Event &event) { record.write(event); }

}  // namespace

void rewrite_session(const std::filesystem::path &from, const std::filesystem::path &to,
                     const std::function<void(session::Event &)> &change) {
  write_again(
      from, to, {},
      [&change](SessionRecord &record, const session::Event &event) {
        session::Event changed = event;
        if (change) change(changed);
        record.write(changed);
      },
      change);
}

void edit_session(const std::filesystem::path &from, const std::filesystem::path &to,
                  const std::function<void(std::vector<session::Event> &)> &edit) {
  write_again(from, to, edit, write_as_it_is, {});
}

void repeat_in_session(const std::filesystem::path &from, const std::filesystem::path &to,
                       const std::function<uint64_t(const session::Event &)> &times) {
  // Copies of one event follow each other directly: a count of 3 writes it three times before the
  // next event. `times` is called unchecked, so an empty function throws.
  write_again(from, to, {},
              [&times](SessionRecord &record, const session::Event &event) {
                for (uint64_t n = times(event); n > 0; --n) record.write(event);
              },
              {});
}

void check_header_again(uint8_t *header) {
  // The buffer must hold four bytes past CheckedLength. The check is stored low byte first:
  // 11223344h becomes 44h, 33h, 22h, 11h.
  const uLong check = crc32(0, header, uInt{session::CheckedLength});
  for (int i = 0; i < 4; ++i)
    header[session::CheckedLength + i] = static_cast<uint8_t>(check >> (8 * i));
}
