// The modal yes/no question over the whole screen. The caller's screen stands
// still while it is open, and the caller redraws itself afterwards.
#pragma once

// True for "y"/"Y", false for "n"/"N", Esc or "q"; every other key is dropped.
bool confirm_quit(const char *message);
