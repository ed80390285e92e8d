// A recording written again, event by event: for the tests that make a
// session no game records out of one a game did, and for the test that the
// reader takes every field the recorder writes; and a header's check made
// again, for the tests that change a header on purpose.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "targets/host/session/session_codec.h"

// The CRC-32 that follows the header's first session::CheckedLength bytes,
// computed again over them as they now stand.
void check_header_again(uint8_t *header);

// The recording at from, with each event (the End too) changed by change,
// written to to; without change, as it was.
void rewrite_session(const std::filesystem::path &from, const std::filesystem::path &to,
                     const std::function<void(session::Event &)> &change = {});

// The recording at from, with the list of its events before the End as
// edit leaves it (an event moved, taken out, put in), written to to.
void edit_session(const std::filesystem::path &from, const std::filesystem::path &to,
                  const std::function<void(std::vector<session::Event> &)> &edit);

// The recording at from, with each event before the End written as many
// times as times says (0 leaves it out), to to.
void repeat_in_session(const std::filesystem::path &from, const std::filesystem::path &to,
                       const std::function<uint64_t(const session::Event &)> &times);
