// The game links no benchmark probe.
#include "targets/dos/dos.h"

void probe_retrace() {}
void probe_exit() {}
