/*
 * Routes timed port accesses to device models by a linear search over a list of port ranges. The
 * constructor fills that list from the configuration; out and in then look the port up and
 * subtract the base, so a device sees only an offset into its own range. The access time is passed
 * through untouched.
 */
#include "virtual_pc/virtual_pc.h"

#include <memory>
#include <vector>

#include "virtual_pc/adlib_card.h"
#include "virtual_pc/mpu401.h"
#include "virtual_pc/opl2lpt_adapter.h"
#include "virtual_pc/sb_dsp.h"

namespace {
struct Mapping {
  uint16_t base;
  uint16_t span;
  IoDevice *device;
};

constexpr uint16_t AdlibBase = 0x388;
constexpr uint16_t MpuBase = 0x330;
constexpr uint16_t SbBase = 0x220;
// A parallel port decodes data, status and control.
constexpr uint16_t LptSpan = 3;
constexpr uint16_t SbSpan = 0x10;
}  // namespace

struct VirtualPc::Devices {
  uint16_t lpt_base[2] = {0, 0};
  std::vector<std::unique_ptr<IoDevice>> owned;
  // When two devices claim a port (say --lpt1 388), the first mapped wins.
  std::vector<Mapping> map;

  void add(uint16_t base, uint16_t span, std::unique_ptr<IoDevice> device) {
    // The raw pointer is taken before the move empties device. The object stays where it is on the
    // heap, so the pointer holds when owned grows.
    map.push_back({base, span, device.get()});
    owned.push_back(std::move(device));
  }

  // Testing port >= m.base first keeps the difference from going negative. With base 388h and span
  // 2, 389h matches and 38Ah does not.
  const Mapping *find(uint16_t port) const {
    for (const Mapping &m : map)
      if (port >= m.base && port - m.base < m.span) return &m;
    return nullptr;
  }
};

// The order of the adds settles a clash.
VirtualPc::VirtualPc(const VirtualPcConfig &config, SoundEventSink &sink) : devices_(new Devices) {
  static constexpr uint8_t LptTarget[2] = {TargetOplLpt1, TargetOplLpt2};
  if (config.adlib) devices_->add(AdlibBase, 2, std::make_unique<AdlibCard>(sink, TargetOplAdlib));
  for (int i = 0; i < 2; ++i) {
    const uint16_t base = config.lpt_base[i];
    devices_->lpt_base[i] = base;
    if (base != 0)
      devices_->add(base, LptSpan, std::make_unique<Opl2LptAdapter>(sink, LptTarget[i]));
  }
  if (config.mpu401) devices_->add(MpuBase, 2, std::make_unique<Mpu401>(sink));
  if (config.sb) devices_->add(SbBase, SbSpan, std::make_unique<SbDsp>(sink));
}

VirtualPc::~VirtualPc() { delete devices_; }

void VirtualPc::out(uint64_t time_us, uint16_t port, uint8_t value) {
  if (const Mapping *m = devices_->find(port)) m->device->out(time_us, port - m->base, value);
}

uint8_t VirtualPc::in(uint64_t time_us, uint16_t port) {
  const Mapping *m = devices_->find(port);
  return m ? m->device->in(time_us, port - m->base) : OpenBus;
}

uint16_t VirtualPc::lpt_base(int index) const {
  return index == 0 || index == 1 ? devices_->lpt_base[index] : 0;
}
