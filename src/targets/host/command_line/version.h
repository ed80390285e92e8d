// What this program is: its name and version (the project's, from CMake).
#pragma once

extern const char Version[];  // e.g. "0.30~dev" (a tree past 0.29) or "0.30"

// "krambolo VERSION (build ID)": the build id is the one recordings carry.
void print_version();
