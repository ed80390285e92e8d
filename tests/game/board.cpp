/*
 * Converts between playfield cells, stored row after row in one array, and text rows that tests
 * can compare as strings. The writers change the field in place; the readers build new vectors and
 * leave it untouched.
 */
#include "board.h"

#include <stdexcept>

void clear_board(Playfield &field) {
  for (CellFlags &cell : field.cells) cell = 0;
  // The piece is two rows tall, so from -2 it covers rows -2 and -1.
  field.current->row = -2;
  field.current->column = 0;
}

void put_rows(Playfield &field, int top, const std::vector<std::string> &rows) {
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t x = 0; x < rows[r].size(); ++x) {
      const char c = rows[r][x];
      const uint8_t colour = c == 'a' ? 1 : c == 'b' ? 2 : 0;
      if (c != '.' && colour == 0) throw std::invalid_argument("board cell must be . a or b");
      // Nothing checks the range here: top and the row lengths must stay inside the grid. A '.'
      // clears the colour but keeps the cell's other flags.
      CellFlags &cell = field.cells[(top + r) * PlayfieldColumns + x];
      cell = static_cast<CellFlags>((cell & ~CellColourMask) | colour);
    }
  }
}

std::vector<std::string> bottom(const std::vector<std::string> &part) {
  // part may not exceed PlayfieldRows, since the unsigned subtraction would wrap.
  std::vector<std::string> rows(PlayfieldRows - part.size(), std::string(PlayfieldColumns, '.'));
  for (std::string row : part) rows.push_back(row.append(PlayfieldColumns - row.size(), '.'));
  return rows;
}

std::vector<std::string> colour_rows(const Playfield &field) {
  std::vector<std::string> rows;
  for (int y = 0; y < field.height; ++y) {
    std::string row;
    // Colour bits of 3, which put_rows never writes, show as '?'.
    for (int x = 0; x < field.width; ++x) row += ".ab?"[field.cells[y * field.width + x] & 3];
    rows.push_back(row);
  }
  return rows;
}

std::vector<std::string> flag_rows(const Playfield &field, CellFlags flag) {
  std::vector<std::string> rows;
  for (int y = 0; y < field.height; ++y) {
    std::string row;
    for (int x = 0; x < field.width; ++x)
      row += field.cells[y * field.width + x] & flag ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

void clear_dirty(Playfield &field) {
  for (CellFlags &cell : field.cells) cell &= static_cast<CellFlags>(~Dirty);
}

std::vector<std::pair<int, int>> dirty_cells(const Playfield &field) {
  std::vector<std::pair<int, int>> out;
  for (int y = 0; y < field.height; ++y)
    for (int x = 0; x < field.width; ++x)
      if (field.cells[y * field.width + x] & Dirty) out.emplace_back(x, y);
  return out;
}
