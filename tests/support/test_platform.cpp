/*
 * Scripts and records the machine for in-process tests, and supplies the main that runs them. A
 * listener replaces the shared platform as each test starts, so clock, keys and port log do not
 * carry over.
 */
#include "support/test_platform.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

void TestPlatform::wait_retrace() {
  ++retraces;
  if (on_retrace) on_retrace();
}

// With ticks at 10 and a step of 5, successive calls answer 10, 15, 20; a step of 0 holds the
// clock still.
uint32_t TestPlatform::read_ticks() {
  const uint32_t now = ticks;
  ticks += ticks_step;
  return now;
}

// Throws on an empty queue, since no key could arrive while the test's own thread waited.
KeyCode TestPlatform::read_key() {
  if (keys.empty()) throw std::runtime_error("read_key with no key left");
  const KeyCode key = keys.front();
  keys.pop_front();
  return key;
}

void TestPlatform::port_out(uint16_t port, uint8_t value) { ports.push_back({true, port, value}); }

uint8_t TestPlatform::port_in(uint16_t port) {
  const uint8_t value = responder ? responder(port) : 0xFF;
  ports.push_back({false, port, value});
  return value;
}

uint16_t TestPlatform::bios_lpt_base(int16_t index) {
  return index >= 0 && index < 2 ? lpt[index] : 0;
}

// Throwing keeps the no-return promise without ending the test program; the code is stored first
// so a test can read it after catching.
void TestPlatform::exit_program(uint8_t code) {
  exit_code = code;
  throw std::runtime_error("exit_program");
}

std::vector<PortAccess> TestPlatform::writes() const {
  std::vector<PortAccess> out;
  for (const PortAccess &p : ports)
    if (p.is_write) out.push_back(p);
  return out;
}

namespace {

std::unique_ptr<TestPlatform> current;

// Installs a fresh TestPlatform before every test of every test program.
class FreshPlatform : public testing::EmptyTestEventListener {
  // Runs before the test's fixture is built. The previous platform is destroyed here, so a
  // reference to it must not be kept across tests.
  void OnTestStart(const testing::TestInfo &) override {
    current = std::make_unique<TestPlatform>();
    install_host_platform(current.get());
  }
};

}  // namespace

TestPlatform &test_platform() { return *current; }

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  // The listener list takes ownership of the object and deletes it.
  testing::UnitTest::GetInstance()->listeners().Append(new FreshPlatform);
  return RUN_ALL_TESTS();
}
