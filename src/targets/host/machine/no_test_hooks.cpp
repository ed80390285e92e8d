// The shipped program's side of the test build's seam: every switch off.
#include "targets/host/machine/test_hooks.h"

bool test_hook_idle_polls() { return false; }
bool test_hook_first_frame() { return false; }
