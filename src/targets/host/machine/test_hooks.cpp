/*
 * A switch is on once its variable exists, whatever its value.
 */
#include "targets/host/machine/test_hooks.h"

#include <cstdlib>

bool test_hook_idle_polls() { return std::getenv("KRAMBOLO_IDLE_POLLS") != nullptr; }
bool test_hook_first_frame() { return std::getenv("KRAMBOLO_FIRST_FRAME") != nullptr; }
