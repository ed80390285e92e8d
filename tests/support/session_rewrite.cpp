#include "support/session_rewrite.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "targets/host/session_files/session_record.h"
#include "targets/host/session_files/session_replay.h"

namespace {

// The recording at from written to to: each event before the End as each
// writes it, the End as end changes it.
void write_again(const std::filesystem::path &from, const std::filesystem::path &to,
                 const std::function<void(SessionRecord &, const session::Event &)> &each,
                 const std::function<void(session::Event &)> &end_change) {
  SessionReplay replay;
  std::string error;
  ASSERT_TRUE(replay.load(from.string(), error)) << error;
  SessionRecord record;
  ASSERT_TRUE(record.open(to.string(), replay.pc(), error)) << error;
  session::EventReader reader(replay.events());
  session::Event event;
  while (reader.next(event) == session::EventReader::Whole) each(record, event);
  session::End end{
      static_cast<uint8_t>(replay.exit_code()),
      replay.session_ms(),
      {reinterpret_cast<const uint8_t *>(replay.state_json().data()), replay.state_json().size()},
      {replay.pixels().data(), replay.pixels().size()},
      {replay.dac().data(), replay.dac().size()},
      replay.ending()};
  session::Event last = end;
  if (end_change) end_change(last);
  end = std::get<session::End>(last);
  ASSERT_TRUE(
      record.finish(end.exit_code, end.session_ms, replay.state_json(), replay.pixels().data(),
                    reinterpret_cast<const uint8_t(*)[3]>(replay.dac().data()), end.ending));
}

}  // namespace

void rewrite_session(const std::filesystem::path &from, const std::filesystem::path &to,
                     const std::function<void(session::Event &)> &change) {
  write_again(
      from, to,
      [&change](SessionRecord &record, const session::Event &event) {
        session::Event changed = event;
        if (change) change(changed);
        record.write(changed);
      },
      change);
}

void repeat_in_session(const std::filesystem::path &from, const std::filesystem::path &to,
                       const std::function<uint64_t(const session::Event &)> &times) {
  write_again(from, to,
              [&times](SessionRecord &record, const session::Event &event) {
                for (uint64_t n = times(event); n > 0; --n) record.write(event);
              },
              {});
}
