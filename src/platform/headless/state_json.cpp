/*
 * Serialises the program's state into one line of JSON. The entry point writes the outer object in
 * a fixed key order, taking its values from its arguments, the globals and the current run, and
 * hands the playfield and its piece to helpers. They all append to the same writer, so nesting is
 * correct only if each open is matched by a close in call order.
 */
#include "platform/headless/state_json.h"

#include "game/playfield.h"
#include "gfx/backdrop.h"
#include "gfx/glyphs.h"
#include "gfx/palette.h"
#include "screens/run_state.h"
#include "screens/settings.h"

namespace {

// Builds the text by appending, with one flag in place of a nesting stack. After {"a":1 the flag
// is clear, so the next key gets a comma; that key sets it again, so its value gets none.
class Json {
 public:
  void key(const char *name) {
    separate();
    text_ += '"';
    // Names go in unescaped, so they must hold no quotes, backslashes or control characters.
    text_ += name;
    text_ += "\":";
    fresh_ = true;
  }
  void number(uint64_t value) {
    separate();
    text_ += std::to_string(value);
  }
  void signed_number(int64_t value) {
    separate();
    text_ += std::to_string(value);
  }
  void boolean(bool value) {
    separate();
    text_ += value ? "true" : "false";
  }
  void null() {
    separate();
    text_ += "null";
  }
  void open(char bracket) {
    separate();
    text_ += bracket;
    fresh_ = true;
  }
  void close(char bracket) {
    text_ += bracket;
    // A closed bracket completes a value, so whatever follows in the parent needs a comma, even
    // after an empty object or array.
    fresh_ = false;
  }
  // Moves the text out, so this is the last call on a writer.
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
  json.key("top_left");
  json.signed_number(piece.top_left);
  json.key("top_right");
  json.signed_number(piece.top_right);
  json.key("bottom_left");
  json.signed_number(piece.bottom_left);
  json.key("bottom_right");
  json.signed_number(piece.bottom_right);
  json.key("row");
  json.signed_number(piece.row);
  json.key("column");
  json.signed_number(piece.column);
  json.close('}');
}

void write_game(Json &json, const Playfield &field) {
  json.open('{');
  json.key("cells");
  json.open('[');
  for (int row = 0; row < PlayfieldRows; ++row) {
    json.open('[');
    for (int column = 0; column < PlayfieldColumns; ++column) {
      // Cells are stored row by row, so the output is an array of rows, top index first.
      json.number(field.cells[row * PlayfieldColumns + column]);
    }
    json.close(']');
  }
  json.close(']');
  json.key("piece");
  // Without a current piece the key stays and its value is null, so readers find the same keys
  // either way.
  if (field.current)
    write_piece(json, *field.current);
  else
    json.null();
  json.key("score");
  json.number(field.score);
  json.key("shown_score");
  json.number(field.shown_score);
  json.key("blocks_cleared");
  json.number(field.blocks_cleared);
  json.key("sweeper_column");
  json.signed_number(field.sweeper_column);
  json.key("fast_drop");
  json.boolean(field.fast_drop != 0);
  json.key("game_over");
  json.boolean(field.game_over != 0);
  json.key("next_index");
  json.signed_number(field.queue.next_index);
  json.close('}');
}

}  // namespace

std::string state_json(int exit_code, uint64_t virtual_ms, uint32_t high_score) {
  const RunState &run = run_state();
  Json json;
  json.open('{');
  json.key("exit_code");
  json.number(static_cast<uint64_t>(exit_code));
  json.key("virtual_ms");
  json.number(virtual_ms);
  json.key("settings");
  json.open('{');
  json.key("machine_speed");
  json.number(settings.machine_speed);
  json.key("audio_device");
  json.number(settings.audio_device);
  json.key("opl_option");
  json.number(settings.opl_option);
  json.key("midi_option");
  json.number(settings.midi_option);
  json.close('}');
  json.key("high_score");
  json.number(high_score);
  json.key("background_index");
  json.number(background_index);
  json.key("block_pattern_index");
  json.number(block_pattern_index);
  json.key("colour_theme_index");
  json.number(colour_theme_index);
  json.key("title_theme_index");
  json.number(title_theme_index);
  json.key("game");
  // A run without a playfield gives null here too.
  if (run.field)
    write_game(json, *run.field);
  else
    json.null();
  json.close('}');
  return json.take();
}
