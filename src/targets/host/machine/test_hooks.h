// Switches that only the program's test build has, behind one link seam: the
// shipped program links no_test_hooks.cpp, where every switch is off, and
// reads no variable of the environment for them; the test build
// (tests/CMakeLists.txt: krambolo-test) links test_hooks.cpp, which reads
// them from the environment, and the real test pad
// (targets/desktop/test_pad.cpp) in place of no_test_pad.cpp.
#pragma once

// Headless: idle calls poll the clock instead of moving it on
// (KRAMBOLO_IDLE_POLLS), so that tests compare both ways.
bool test_hook_idle_polls();
// Desktop: one line on stderr when the first frame is shown
// (KRAMBOLO_FIRST_FRAME), for the start-up benchmark.
bool test_hook_first_frame();
