/*
 * Defines the one settings record, preset to Fast, no audio, Adlib and MPU-401 330h.
 */
#include "settings/settings.h"

Settings settings = {SpeedFast, AudioNone, OplAdlib388, MidiMpu330};
