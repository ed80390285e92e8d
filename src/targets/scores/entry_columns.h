// The columns of `games` an Entry is read from, in the order both stores'
// readers take them.
#pragma once

inline constexpr const char *EntryColumns =
    "id, name, score, blocks, length_ms, submitted, build, sha256";
