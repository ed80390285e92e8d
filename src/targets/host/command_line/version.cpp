/*
 * Holds the version string and prints it with the build id.
 */
#include "targets/host/command_line/version.h"

#include <cstdio>

#include "targets/host/session/build_id.h"

const char Version[] = KRAMBOLO_VERSION;

void print_version() { std::printf("krambolo %s (build %s)\n", Version, BuildId); }
