/*
 * Defines the page's recording limits as session::Bounds' own defaults.
 */
#include "targets/web/recording_bounds.h"

const session::Bounds page_recording_bounds{};
