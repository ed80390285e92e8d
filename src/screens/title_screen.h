// The animated screen between the setup menu and the game: two mirrored
// fields of blocks in perspective scrolling towards the viewer, the title
// texts, and a drum beat struck through the music player.
#pragma once

#include <stdint.h>

struct MusicPlayer;

enum : int16_t { FloorMapRows = 23, FloorMapColumns = 8 };

// 0 empty, 1 and 2 blocks of the first and second colour.
typedef uint8_t FloorMap[FloorMapRows][FloorMapColumns];

// Band k (1..19) of the field holds the screen rows entry k-1 <= y < entry k.
extern const uint8_t PerspectiveTable[20];
// Colour offset by pattern pixel value 0..3.
extern const uint8_t ShadeOffset[4];
// DrumFlags by drum step; 0 strikes nothing.
extern const uint8_t TitleDrumPattern[8];

// Kept from one visit of the screen to the next; the step is advanced before
// it is used.
extern uint16_t title_drum_step;

// True for a confirm key, false for a quit key.
bool run_title_screen(MusicPlayer &player);

// Cell i = 8 * row + column holds (i + i / 7 + i / 11) mod 3.
void compute_floor_map(FloorMap &map);

// Both fields, rows 170 up to 36, for the map scrolled by scroll rows. On
// SpeedMedium every other row; on SpeedSlow only while frame_done is false.
void draw_block_field(const FloorMap &map, int16_t scroll, bool frame_done);
