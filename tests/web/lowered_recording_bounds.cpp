// The tests' build of the page's module: a recording's bounds lowered so
// far that a short game passes them (its answers take a few hundred bytes
// a second), in place of the format's (src/targets/web/recording_bounds.cpp).
#include "targets/web/recording_bounds.h"

const session::Bounds page_recording_bounds{session::MaxFileBytes, session::EndReserve + 600};
