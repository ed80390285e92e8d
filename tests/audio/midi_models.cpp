/*
 * Acts out an MPU-401 and a Sound Blaster DSP from the recorded port log. Each read first takes in
 * the writes logged since the last look, then answers from the queue of pending bytes and the busy
 * count. A write with no read after it is noticed only when watch_writes is called directly.
 */
#include "midi_models.h"

#include "support/test_platform.h"

void Mpu401Model::watch_writes() {
  const std::vector<PortAccess> &log = test_platform().ports;
  for (; seen_ < log.size(); ++seen_) {
    const PortAccess &a = log[seen_];
    if (!a.is_write || (a.port != base && a.port != base + 1)) continue;
    // Set anew, not added up: two writes in a row still leave just busy_reads busy answers.
    busy_left_ = busy_reads;
    if (a.port != base + 1) continue;
    if (a.value == 0xFF) {
      uart = false;
      // assign drops whatever was still unread.
      pending.assign(stray.begin(), stray.end());
      pending.push_back(0xFE);
    } else if (a.value == 0x3F && !uart) {
      uart = true;
      pending.push_back(0xFE);
    }
  }
}

uint8_t Mpu401Model::answer(uint16_t port) {
  watch_writes();
  if (port == base + 1) {
    // Bit 7 clear means a byte waits, bit 6 set means not ready; idle but busy reads C0h.
    uint8_t status = pending.empty() ? 0x80 : 0x00;
    if (busy_left_ > 0) {
      --busy_left_;
      status |= 0x40;
    }
    return status;
  }
  if (pending.empty()) return 0xFF;
  const uint8_t b = pending.front();
  pending.pop_front();
  return b;
}

void DspModel::watch_writes() {
  const std::vector<PortAccess> &log = test_platform().ports;
  for (; seen_ < log.size(); ++seen_) {
    const PortAccess &a = log[seen_];
    if (!a.is_write) continue;
    if (a.port == base + 0x0C) busy_left_ = busy_reads;
    if (a.port != base + 0x06) continue;
    // The reset needs 01h and then 00h; a lone 00h does nothing.
    if (a.value == 0x01) {
      reset_high_ = true;
    } else if (a.value == 0x00 && reset_high_) {
      reset_high_ = false;
      pending.assign(stray.begin(), stray.end());
      pending.push_back(0xAA);
    }
  }
}

uint8_t DspModel::answer(uint16_t port) {
  watch_writes();
  if (port == base + 0x0C) {
    if (busy_left_ > 0) {
      --busy_left_;
      return 0x80;
    }
    return 0x00;
  }
  if (port == base + 0x0E) return pending.empty() ? 0x00 : 0x80;
  if (port == base + 0x0A && !pending.empty()) {
    const uint8_t b = pending.front();
    pending.pop_front();
    return b;
  }
  return 0xFF;
}

// The lambda copies pointers, so the models must outlive its use.
void install_models(std::vector<Mpu401Model *> mpus, std::vector<DspModel *> dsps) {
  test_platform().responder = [mpus, dsps](uint16_t port) -> uint8_t {
    for (Mpu401Model *m : mpus)
      if (port == m->base || port == m->base + 1) return m->answer(port);
    for (DspModel *d : dsps)
      if (port >= d->base && port < d->base + 0x10) return d->answer(port);
    return 0xFF;
  };
}
