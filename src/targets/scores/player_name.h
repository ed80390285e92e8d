// The name a player gives with a game: shown by the page as text, never as
// markup, so only its characters are checked here: UTF-8, 1 to
// MaxNameCharacters of them, each one that shows (no control, no line or
// paragraph separator, no invisible format character that reorders or hides
// text), and no blank at either end.
#pragma once

#include <string>

inline constexpr int MaxNameCharacters = 24;

// Empty when the name can be stored; else why not, as one sentence.
std::string name_problem(const std::string &name);
