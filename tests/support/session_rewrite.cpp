/*
 * Copies a recording by loading it with SessionReplay, passing each event through the optional
 * change, and writing it with SessionRecord. The End is handled apart from the loop, since
 * finish() writes it from the replay's closing state. A failed ASSERT returns at once, leaving the
 * rest unwritten.
 */
#include "support/session_rewrite.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "targets/host/session_record.h"
#include "targets/host/session_replay.h"

void rewrite_session(const std::filesystem::path &from, const std::filesystem::path &to,
                     const std::function<void(session::Event &)> &change) {
  SessionReplay replay;
  std::string error;
  ASSERT_TRUE(replay.load(from.string(), error)) << error;
  SessionRecord record;
  ASSERT_TRUE(record.open(to.string(), replay.pc(), error)) << error;
  session::EventReader reader(replay.events());
  session::Event event;
  while (reader.next(event) == session::EventReader::Whole) {
    if (change) change(event);
    record.write(event);
  }
  // The End's spans point into replay's buffers, so replay must outlive it.
  session::End end{
      static_cast<uint8_t>(replay.exit_code()),
      replay.session_ms(),
      {reinterpret_cast<const uint8_t *>(replay.state_json().data()), replay.state_json().size()},
      {replay.pixels().data(), replay.pixels().size()},
      {replay.dac().data(), replay.dac().size()}};
  session::Event last = end;
  if (change) change(last);
  // std::get throws if change put another kind of event here. From the End, only exit_code and
  // session_ms are carried over.
  end = std::get<session::End>(last);
  ASSERT_TRUE(record.finish(end.exit_code, end.session_ms, replay.state_json(),
                            replay.pixels().data(),
                            reinterpret_cast<const uint8_t(*)[3]>(replay.dac().data())));
}
