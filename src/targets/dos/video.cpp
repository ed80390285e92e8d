// VGA mode 13h: the BIOS mode set, video memory at A000:0000 reached through
// the ES segment register, the DAC ports and the retrace bit.
#include "platform/platform.h"
#include "targets/dos/dos.h"

namespace {

constexpr uint16_t VideoSegment = 0xA000;
enum : uint16_t { DacWriteIndex = 0x3C8, DacData = 0x3C9, InputStatus = 0x3DA };
constexpr uint8_t VerticalRetrace = 0x08;

}  // namespace

// Some video BIOSes do not keep BP (nor SI, DI) across INT 10h.
void set_video_mode(uint8_t mode) {
  asm volatile(
      "pushw %%bp\n\t"
      "int $0x10\n\t"
      "popw %%bp"
      :
      : "a"(static_cast<uint16_t>(mode))
      : "bx", "cx", "dx", "si", "di", "memory", "cc");
}

// Each operation points ES at the video memory for its string instruction
// and puts it back: compiled code takes ES to equal DS.
void video_put(uint16_t offset, uint8_t colour) {
  asm volatile(
      "pushw %%es\n\t"
      "movw %0, %%es\n\t"
      "movb %1, %%es:(%2)\n\t"
      "popw %%es"
      :
      : "r"(VideoSegment), "q"(colour), "b"(offset)
      : "memory");
}

// Words where it can, as the card takes them as fast as bytes.
void video_fill(uint16_t offset, uint16_t count, uint8_t colour) {
  const uint16_t pair = static_cast<uint16_t>(colour | colour << 8);
  asm volatile(
      "pushw %%es\n\t"
      "movw %3, %%es\n\t"
      "shrw $1, %%cx\n\t"
      "rep stosw\n\t"
      "jnc 1f\n\t"
      "stosb\n"
      "1:\n\t"
      "popw %%es"
      : "+D"(offset), "+c"(count)
      : "a"(pair), "r"(VideoSegment)
      : "memory", "cc");
}

void video_copy(uint16_t offset, const uint8_t *source, uint16_t count) {
  asm volatile(
      "pushw %%es\n\t"
      "movw %3, %%es\n\t"
      "rep movsb\n\t"
      "popw %%es"
      : "+D"(offset), "+S"(source), "+c"(count)
      : "r"(VideoSegment)
      : "memory");
}

void write_dac(uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
  out_byte(DacWriteIndex, index);
  out_byte(DacData, r);
  out_byte(DacData, g);
  out_byte(DacData, b);
}

// From the end of one retrace to the start of the next, with no time limit.
void wait_retrace() {
  check_break();
  while (in_byte(InputStatus) & VerticalRetrace) {
  }
  while (!(in_byte(InputStatus) & VerticalRetrace)) {
  }
  probe_retrace();
}
