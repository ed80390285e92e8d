#include "audio/opl_output.h"

#include "audio/opl_init_table.h"
#include "platform/platform.h"
#include "settings/settings.h"

namespace {

// The chip needs 3.3 us after a register number and 23 us after a value
// before it takes the next byte. An ISA read costs a fixed bus time (about
// 1 us) however fast the processor is, so counted reads make a delay that does
// not shrink on faster machines; the values read mean nothing.
constexpr int16_t RegisterDelayReads = 6;
constexpr int16_t ValueDelayReads = 35;

// The OPL2LPT adapter latches the parallel port's data lines into the chip on
// a pulse of control bits: bit 0 selects register number (set) or value
// (clear), the middle byte drops bit 2 to strobe.
constexpr uint8_t LptRegisterStrobe[3] = {0x0D, 0x09, 0x0D};
constexpr uint8_t LptValueStrobe[3] = {0x0C, 0x08, 0x0C};

constexpr uint8_t RhythmRegister = 0xBD;
constexpr uint8_t RhythmOn = 0x20;

void delay_reads(uint16_t port, int16_t count) {
  for (int16_t i = 0; i < count; ++i) port_in(port);
}

void strobe(uint16_t control, const uint8_t (&sequence)[3]) {
  for (uint8_t b : sequence) port_out(control, b);
}

}  // namespace

uint16_t OplOutput::lpt_base(int16_t index) { return bios_lpt_base(index); }

void OplOutput::write_register(uint16_t base, uint8_t reg, uint8_t value) {
  if (base == AdlibBase) {
    port_out(base, reg);
    delay_reads(base, RegisterDelayReads);
    port_out(base + 1, value);
    delay_reads(base + 1, ValueDelayReads);
    return;
  }
  const uint16_t control = base + 2;
  port_out(base, reg);
  strobe(control, LptRegisterStrobe);
  delay_reads(control, RegisterDelayReads);
  port_out(base, value);
  strobe(control, LptValueStrobe);
  delay_reads(control, ValueDelayReads);
}

void OplOutput::reset_registers(uint16_t base) {
  for (uint16_t reg = 0x01; reg <= 0xF5; ++reg) write_register(base, uint8_t(reg), 0x00);
  write_register(base, 0x01, 0x20);  // waveform-select enable
  write_register(base, RhythmRegister, RhythmOn);
}

void OplOutput::write_init_table(uint16_t base) {
  for (const OplRegisterPair *p = opl_init_table.pair; p->reg != 0xFF; ++p)
    write_register(base, p->reg, p->value);
}

void OplOutput::open(uint8_t option) {
  if (base != 0) reset_registers(base);
  if (option == OplLpt1) {
    base = lpt_base(0);
  } else if (option == OplLpt2) {
    base = lpt_base(1);
  } else {
    base = AdlibBase;
  }
  reload();
}

void OplOutput::silence() {
  if (base != 0) {
    reset_registers(base);
    write_register(base, RhythmRegister, 0x00);
  }
  latch_full = 0;
}

void OplOutput::reload() {
  if (base != 0) {
    reset_registers(base);
    write_init_table(base);
  }
  latch_full = 0;
}

void OplOutput::write_stream_byte(uint8_t b) {
  if (base == 0) return;
  if (!latch_full) {
    latched_register = b;
    latch_full = 1;
  } else {
    write_register(base, latched_register, b);
    latch_full = 0;
  }
}

namespace {

struct DrumVoice {
  uint8_t flag;
  uint8_t count;
  OplRegisterPair writes[4];
};

// The frequency settings of the rhythm voices, in the order they are written.
// The snare shares channel 7 with the hi-hat and needs none of its own. No B
// value has the key-on bit (20h): in rhythm mode only BDh sounds the drums.
constexpr DrumVoice DrumVoices[4] = {
    {DrumBass, 3, {{0xA7, 0x03}, {0xA8, 0x57}, {0xB6, 0x11}}},
    {DrumTomTom, 4, {{0xA7, 0x22}, {0xA8, 0x6C}, {0xB7, 0x12}, {0xB8, 0x11}}},
    {DrumHiHat, 4, {{0xA7, 0x03}, {0xA8, 0x57}, {0xB7, 0x00}, {0xB8, 0x00}}},
    {DrumCymbal, 4, {{0xA7, 0x03}, {0xA8, 0x57}, {0xB7, 0x0A}, {0xB8, 0x09}}},
};

}  // namespace

void OplOutput::hit_percussion(DrumFlags flags) {
  if (base == 0) return;
  // Releasing every drum first makes the struck ones start their attack anew.
  write_register(base, RhythmRegister, RhythmOn);
  for (const DrumVoice &voice : DrumVoices) {
    if (!(flags & voice.flag)) continue;
    for (uint8_t i = 0; i < voice.count; ++i)
      write_register(base, voice.writes[i].reg, voice.writes[i].value);
  }
  write_register(base, RhythmRegister, uint8_t(RhythmOn | flags));
}
