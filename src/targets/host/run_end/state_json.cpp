#include "targets/host/run_end/state_json.h"

#include <nlohmann/json.hpp>

#include "game/playfield.h"
#include "gfx/backdrop.h"
#include "gfx/glyphs.h"
#include "gfx/palette.h"
#include "screens/run_state.h"
#include "settings/settings.h"

namespace {

// ordered_json keeps the fields in the order they are added: a recording
// carries this text, and the tests hold a replay's --state to it byte for
// byte, so the order is part of the format.
using Json = nlohmann::ordered_json;

Json piece_json(const Piece &piece) {
  return {{"top_left", piece.top_left},
          {"top_right", piece.top_right},
          {"bottom_left", piece.bottom_left},
          {"bottom_right", piece.bottom_right},
          {"row", piece.row},
          {"column", piece.column}};
}

Json game_json(const Playfield &field) {
  // Row by row from the top, each row an array of its cells.
  Json cells = Json::array();
  for (int row = 0; row < PlayfieldRows; ++row) {
    Json &cells_of_row = cells.emplace_back(Json::array());
    for (int column = 0; column < PlayfieldColumns; ++column)
      cells_of_row.push_back(field.cells[row * PlayfieldColumns + column]);
  }
  return {{"cells", std::move(cells)},
          {"piece", field.current ? piece_json(*field.current) : Json()},
          {"score", field.score},
          {"shown_score", field.shown_score},
          {"blocks_cleared", field.blocks_cleared},
          {"sweeper_column", field.sweeper_column},
          {"fast_drop", field.fast_drop != 0},
          {"game_over", field.game_over != 0},
          {"next_index", field.queue.next_index}};
}

}  // namespace

std::string state_json(int exit_code, uint64_t virtual_ms, uint32_t high_score) {
  const RunState &run = run_state();
  const Json json = {
      {"exit_code", exit_code},
      {"virtual_ms", virtual_ms},
      {"settings",
       {{"machine_speed", settings.machine_speed},
        {"audio_device", settings.audio_device},
        {"opl_option", settings.opl_option},
        {"midi_option", settings.midi_option}}},
      {"high_score", high_score},
      {"background_index", background_index},
      {"block_pattern_index", block_pattern_index},
      {"colour_theme_index", colour_theme_index},
      {"title_theme_index", title_theme_index},
      {"game", run.field ? game_json(*run.field) : Json()},
  };
  // dump() without an indent writes the compact form: no spaces, no newlines.
  return json.dump() + "\n";
}
