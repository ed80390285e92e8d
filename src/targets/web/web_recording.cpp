#include "targets/web/web_recording.h"

#include "targets/web/page.h"

WebRecording::WebRecording(const VirtualPcConfig &pc) : pc_(pc) { events().reserve(1 << 16); }

bool WebRecording::ended() {
  const auto header = session::header(pc_, session::Recorder::Page);
  page_recording(header.data(), header.size(), events().data(), events().size());
  return true;
}
