/*
 * Opens an ALSA sequencer client with one output port, subscribes the named port to it, and turns
 * a raw MIDI byte stream into sequencer events. The encoder keeps a partial message between calls
 * to send, so bytes must arrive in stream order.
 */
#include "targets/desktop/midi_port.h"

#include <alsa/asoundlib.h>

namespace {

// An empty function is needed, since a null handler would restore ALSA's own printing.
void ignore_alsa_error(const char *, int, const char *, int, const char *, ...) {}

}  // namespace

void quiet_alsa_errors() { snd_lib_error_set_handler(ignore_alsa_error); }

struct MidiPort::Impl {
  snd_seq_t *seq = nullptr;
  snd_midi_event_t *encoder = nullptr;
  int port = -1;
};

std::unique_ptr<MidiPort> MidiPort::open(const std::string &name, std::string &error) {
  quiet_alsa_errors();
  auto *impl = new Impl;
  // From here result owns impl, so each early return runs the destructor, which skips the handles
  // not yet opened.
  std::unique_ptr<MidiPort> result(new MidiPort(impl));
  int err = snd_seq_open(&impl->seq, "default", SND_SEQ_OPEN_OUTPUT, SND_SEQ_NONBLOCK);
  if (err < 0) {
    impl->seq = nullptr;
    error = std::string("no ALSA sequencer (") + snd_strerror(err) + ")";
    return nullptr;
  }
  snd_seq_set_client_name(impl->seq, "Krambolo");
  impl->port = snd_seq_create_simple_port(
      impl->seq, "Krambolo MIDI out", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
      SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
  snd_seq_addr_t address;
  if (impl->port < 0 || snd_seq_parse_address(impl->seq, &address, name.c_str()) < 0) {
    error = "no ALSA sequencer port '" + name + "'";
    return nullptr;
  }
  err = snd_seq_connect_to(impl->seq, impl->port, address.client, address.port);
  if (err < 0 || snd_midi_event_new(256, &impl->encoder) < 0) {
    error = "cannot connect to ALSA sequencer port '" + name + "' (" + snd_strerror(err) + ")";
    return nullptr;
  }
  return result;
}

MidiPort::~MidiPort() {
  if (impl_->encoder) snd_midi_event_free(impl_->encoder);
  if (impl_->seq) {
    snd_seq_drain_output(impl_->seq);
    snd_seq_close(impl_->seq);
  }
  delete impl_;
}

void MidiPort::send(uint8_t byte) {
  snd_seq_event_t event;
  snd_seq_ev_clear(&event);
  // The encoder collects bytes until a whole message (running status and
  // system exclusive included) is there.
  if (snd_midi_event_encode_byte(impl_->encoder, byte, &event) != 1) return;
  snd_seq_ev_set_source(&event, impl_->port);
  // Addressed to the port's subscribers, which is how the connection made in open receives it.
  snd_seq_ev_set_subs(&event);
  snd_seq_ev_set_direct(&event);
  snd_seq_event_output_direct(impl_->seq, &event);
}
