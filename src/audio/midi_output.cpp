#include "audio/midi_output.h"

#include "platform/platform.h"

// Neither device protocol has a time-out, and a port with no synthesiser
// behind it reads FFh for ever (busy, or not ready). So every status wait here
// polls at most PollBound times: at about 1 us per ISA read that is 10 ms. A
// port whose wait runs out is taken to be absent and gets base 0 for the rest
// of the run, so a missing synthesiser costs one bounded wait in all, not one
// per byte, and configure, song loads and shutdown return promptly.

namespace {

constexpr uint16_t PollBound = 10000;

// MPU-401 status (base + 1): bit 6 set = cannot take a byte yet, bit 7 set =
// no byte to read at base.
constexpr uint8_t MpuNotReady = 0x40;
constexpr uint8_t MpuNothingToRead = 0x80;
constexpr uint8_t MpuReset = 0xFF;
constexpr uint8_t MpuAcknowledge = 0xFE;
constexpr uint8_t MpuUartMode = 0x3F;

// Sound Blaster DSP registers, from its base.
constexpr uint16_t DspReset = 0x06;
constexpr uint16_t DspReadData = 0x0A;
constexpr uint16_t DspWrite = 0x0C;       // write command/data; read: bit 7 busy
constexpr uint16_t DspReadStatus = 0x0E;  // bit 7 set = a byte waits at DspReadData
constexpr uint8_t DspBit = 0x80;
constexpr uint8_t DspReady = 0xAA;
constexpr uint8_t DspMidiOut = 0x38;
// The DSP needs a reset pulse of at least 3 us. Each counted step is a load
// and a store of a volatile, which on the ISA-era machines this targets adds
// up to well over that.
constexpr uint16_t DspResetPulseSteps = 255;

// Polls port until the bits of mask read clear (want_set false) or set (want
// set true). Each read spends one unit of budget; false once it is used up.
bool poll(uint16_t port, uint8_t mask, bool want_set, uint16_t &budget) {
  while (budget != 0) {
    --budget;
    const bool set = (port_in(port) & mask) != 0;
    if (set == want_set) return true;
  }
  return false;
}

bool poll_clear(uint16_t port, uint8_t mask) {
  uint16_t budget = PollBound;
  return poll(port, mask, false, budget);
}

// Reads data each time the status bit says a byte waits, until one equals
// expected. Earlier bytes are dropped, and one budget covers the whole search,
// so a device that answers with anything else cannot hold it.
bool await_byte(uint16_t status, uint8_t mask, bool want_set, uint16_t data, uint8_t expected) {
  uint16_t budget = PollBound;
  for (;;) {
    if (!poll(status, mask, want_set, budget) || budget == 0) return false;
    --budget;
    if (port_in(data) == expected) return true;
  }
}

}  // namespace

void Mpu401Port::send_command(uint8_t c) {
  if (base == 0) return;
  if (!poll_clear(base + 1, MpuNotReady)) {
    base = 0;
    return;
  }
  port_out(base + 1, c);
}

void Mpu401Port::send_data(uint8_t b) {
  if (base == 0) return;
  if (!poll_clear(base + 1, MpuNotReady)) {
    base = 0;
    return;
  }
  port_out(base, b);
}

void Mpu401Port::enter_uart() {
  if (base == 0) return;
  send_command(MpuReset);
  if (base == 0) return;
  // The MPU-401 may still hold bytes from before the reset; they come out
  // ahead of the acknowledge.
  if (!await_byte(base + 1, MpuNothingToRead, false, base, MpuAcknowledge)) {
    base = 0;
    return;
  }
  // The acknowledge of this command is left unread: in UART mode the data
  // port carries MIDI in, which nothing here reads.
  send_command(MpuUartMode);
}

void Mpu401Port::release() {
  if (base != 0) send_command(MpuReset);
}

void Mpu401Port::set_base(uint16_t b) {
  if (base != 0) release();
  base = b;
}

void SbMidiPort::reset_dsp() {
  if (base == 0) return;
  port_out(base + DspReset, 0x01);
  // volatile: the count is the pulse length, the compiler must not drop it.
  volatile uint16_t steps = 0;
  while (steps < DspResetPulseSteps) steps = steps + 1;
  port_out(base + DspReset, 0x00);
  if (!await_byte(base + DspReadStatus, DspBit, true, base + DspReadData, DspReady)) base = 0;
}

void SbMidiPort::send_data(uint8_t b) {
  if (base == 0) return;
  // Every MIDI byte goes out as DSP command 38h followed by the byte, and
  // the DSP must be idle before each of the two.
  if (!poll_clear(base + DspWrite, DspBit)) {
    base = 0;
    return;
  }
  port_out(base + DspWrite, DspMidiOut);
  if (!poll_clear(base + DspWrite, DspBit)) {
    base = 0;
    return;
  }
  port_out(base + DspWrite, b);
}

void SbMidiPort::set_base(uint16_t b) {
  if (base != 0) reset_dsp();
  base = b;
}

void MidiOutput::select(uint8_t option) {
  use_mpu = 1;
  uint16_t b = 0x330;
  if (option == 1) {
    b = 0x300;
  } else if (option == 2) {
    b = 0x220;
    use_mpu = 0;
  } else if (option == 3) {
    b = 0x240;
    use_mpu = 0;
  }
  if (use_mpu) {
    mpu.set_base(b);
    mpu.enter_uart();
  } else {
    sb.set_base(b);
    sb.reset_dsp();
  }
}

void MidiOutput::send_byte(uint8_t b) {
  if (use_mpu) {
    mpu.send_data(b);
  } else {
    sb.send_data(b);
  }
}

void MidiOutput::all_notes_off() {
  for (uint8_t channel = 0; channel < 16; ++channel) {
    send_byte(uint8_t(0xB0 + channel));
    send_byte(0x7B);
    send_byte(0x00);
  }
}

void MidiOutput::close() {
  all_notes_off();
  if (use_mpu) {
    mpu.release();
  } else {
    sb.reset_dsp();
  }
}

void MidiOutput::reopen() {
  all_notes_off();
  if (use_mpu) {
    mpu.enter_uart();
  } else {
    sb.reset_dsp();
  }
}
