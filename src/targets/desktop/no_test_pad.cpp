// The shipped program's test pad: it never opens, so there is nothing to do.
#include "targets/desktop/test_pad.h"

void TestPad::close() {}
void TestPad::open_if_asked() {}
void TestPad::poll() {}
