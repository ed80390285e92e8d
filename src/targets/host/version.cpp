/*
 * Holds the build's version text and prints it with BuildId.
 */
#include "targets/host/version.h"

#include <cstdio>

#include "targets/host/build_id.h"

const char Version[] = KRAMBOLO_VERSION;

void print_version() { std::printf("krambolo %s (build %s)\n", Version, BuildId); }
