/*
 * Builds one line of JSON from the run's state, the settings and the arguments. state_json() fixes
 * the order of the fields and hands the game part to write_game(), which uses write_piece() for a
 * piece in play. They all append to one Json, whose fresh_ flag alone decides where commas go.
 */
#include "targets/host/state_json.h"

#include "game/playfield.h"
#include "gfx/backdrop.h"
#include "gfx/glyphs.h"
#include "gfx/palette.h"
#include "screens/run_state.h"
#include "screens/settings.h"

namespace {

// Appends as it goes and checks nothing: the caller pairs the brackets and gives a key before each
// value in an object. Names go in unescaped, so they must hold no quote or backslash.
class Json {
 public:
  void key(const char *name) {
    separate();
    text_ += '"';
    text_ += name;
    text_ += "\":";
    // The value after a key takes no comma: field("a", 1) then field("b", 2) in an object gives
    // {"a":1,"b":2}.
    fresh_ = true;
  }
  void number(int64_t value) {
    separate();
    text_ += std::to_string(value);
  }
  void null() {
    separate();
    text_ += "null";
  }
  // A named number, a named true or false.
  void field(const char *name, int64_t value) {
    key(name);
    number(value);
  }
  void flag(const char *name, bool value) {
    key(name);
    // Adds no comma here but clears fresh_; without it the next key would lose its comma.
    separate();
    text_ += value ? "true" : "false";
  }
  void open(char bracket) {
    separate();
    text_ += bracket;
    fresh_ = true;
  }
  void close(char bracket) {
    text_ += bracket;
    // The closed object or array was itself a value, so its next sibling needs a comma, even after
    // an empty one.
    fresh_ = false;
  }
  std::string take() { return std::move(text_) + "\n"; }

 private:
  // A comma before every value but the first of its object or array, and
  // none right after a key.
  void separate() {
    if (!fresh_) text_ += ',';
    fresh_ = false;
  }

  std::string text_;
  bool fresh_ = true;
};

void write_piece(Json &json, const Piece &piece) {
  json.open('{');
  json.field("top_left", piece.top_left);
  json.field("top_right", piece.top_right);
  json.field("bottom_left", piece.bottom_left);
  json.field("bottom_right", piece.bottom_right);
  json.field("row", piece.row);
  json.field("column", piece.column);
  json.close('}');
}

void write_game(Json &json, const Playfield &field) {
  json.open('{');
  json.key("cells");
  json.open('[');
  for (int row = 0; row < PlayfieldRows; ++row) {
    json.open('[');
    for (int column = 0; column < PlayfieldColumns; ++column) {
      json.number(field.cells[row * PlayfieldColumns + column]);
    }
    json.close(']');
  }
  json.close(']');
  json.key("piece");
  if (field.current)
    write_piece(json, *field.current);
  else
    json.null();
  json.field("score", field.score);
  json.field("shown_score", field.shown_score);
  json.field("blocks_cleared", field.blocks_cleared);
  json.field("sweeper_column", field.sweeper_column);
  json.flag("fast_drop", field.fast_drop != 0);
  json.flag("game_over", field.game_over != 0);
  json.field("next_index", field.queue.next_index);
  json.close('}');
}

}  // namespace

std::string state_json(int exit_code, uint64_t virtual_ms, uint32_t high_score) {
  const RunState &run = run_state();
  Json json;
  json.open('{');
  json.field("exit_code", exit_code);
  json.field("virtual_ms", static_cast<int64_t>(virtual_ms));
  json.key("settings");
  json.open('{');
  json.field("machine_speed", settings.machine_speed);
  json.field("audio_device", settings.audio_device);
  json.field("opl_option", settings.opl_option);
  json.field("midi_option", settings.midi_option);
  json.close('}');
  json.field("high_score", high_score);
  json.field("background_index", background_index);
  json.field("block_pattern_index", block_pattern_index);
  json.field("colour_theme_index", colour_theme_index);
  json.field("title_theme_index", title_theme_index);
  json.key("game");
  // Without a field the key stays and its value is null, so the top-level keys are the same in
  // every run.
  if (run.field)
    write_game(json, *run.field);
  else
    json.null();
  json.close('}');
  return json.take();
}
