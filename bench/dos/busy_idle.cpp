// For measuring what the halt at idle saves: the waiting loops spin instead.
#include "platform/platform.h"
#include "targets/dos/dos.h"

void idle() { check_break(); }
