// Small helpers that set up and read playfield grids as rows of characters:
// '.' empty, 'a' colour A, 'b' colour B.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "game/playfield.h"

// Empties the grid (no flags at all) and lifts the falling piece wholly above
// the grid, where it covers no cell; tests place it where they need it.
void clear_board(Playfield &field);

// Writes rows starting at row top, each from column 0; other cells untouched.
void put_rows(Playfield &field, int top, const std::vector<std::string> &rows);

// The whole grid as rows of the given bottom rows, each filled out to the
// right with '.', under empty rows: what colour_rows and flag_rows give.
std::vector<std::string> bottom(const std::vector<std::string> &part);

// The grid's colours, all 14 rows.
std::vector<std::string> colour_rows(const Playfield &field);

// One character per cell: '#' where the given flag is set, '.' elsewhere.
std::vector<std::string> flag_rows(const Playfield &field, CellFlags flag);

// Clears every Dirty bit without painting.
void clear_dirty(Playfield &field);

// The positions of Dirty cells, in reading order.
std::vector<std::pair<int, int>> dirty_cells(const Playfield &field);
