// The most the page's recording holds: the format's, which a replay
// enforces. Its own object, so that the tests' build of the module links
// lower ones in its place.
#pragma once

#include "targets/host/session/session_format.h"

extern const session::Bounds page_recording_bounds;
