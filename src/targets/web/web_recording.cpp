#include "targets/web/web_recording.h"

#include "screens/run_state.h"
#include "targets/web/page.h"

namespace {
// The events the module holds before they go to the page.
constexpr size_t PieceBytes = 1 << 16;
}  // namespace

WebRecording::WebRecording(const VirtualPcConfig &pc, session::Bounds bounds)
    : SessionWriter(bounds), pc_(pc) {
  events().reserve(PieceBytes + session::EndReserve);
}

// The page compresses the events only at the end, with the browser's
// deflate (zlib's, at its default level), so the file must fit however
// little they compress: zlib's bound for a stream of that many bytes.
bool WebRecording::file_fits(uint64_t event_bytes) const {
  const uint64_t n = event_bytes;
  const uint64_t most = n + (n >> 12) + (n >> 14) + (n >> 25) + 13;
  return session::HeaderLength + most <= bounds().file_bytes;
}

void WebRecording::written() {
  if (events().size() < PieceBytes) return;
  page_recording_piece(events().data(), static_cast<uint32_t>(events().size()));
  took_events();
}

bool WebRecording::ended(session::Ending ending) {
  const auto header = session::header(pc_, session::Recorder::Page);
  // The score the recording proves, for the file's name: where it stopped,
  // which the game may have gone beyond.
  const Playfield *field = run_state().field;
  page_recording(header.data(), header.size(), events().data(), events().size(),
                 ending == session::Ending::AtBound,
                 field ? static_cast<double>(field->score) : -1);
  took_events();
  return true;
}
