// What this program is for a recording of a session: a hash of the sources
// that decide how the game answers (the core, its song data, the virtual
// PC). A recording made by a program with another id is not replayed.
#pragma once

extern const char BuildId[];  // 32 hexadecimal digits
