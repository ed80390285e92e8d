// A recording written again, event by event: for the tests that make a
// session no game records out of one a game did, and for the test that the
// reader takes every field the recorder writes.
#pragma once

#include <filesystem>
#include <functional>

#include "targets/host/session_codec.h"

// The recording at from, with each event (the End too) changed by change,
// written to to; without change, as it was.
void rewrite_session(const std::filesystem::path &from, const std::filesystem::path &to,
                     const std::function<void(session::Event &)> &change = {});
