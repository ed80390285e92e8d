/*
 * Turns a recording's bytes into the two texts its table entry carries: a digest of them all, and
 * the build id cut from the header.
 */
#include "targets/scores/recording_key.h"

#include <openssl/sha.h>

#include "targets/host/session/session_format.h"

std::string recording_key(const std::vector<uint8_t> &recording) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(recording.data(), recording.size(), digest);
  static const char Hex[] = "0123456789abcdef";
  std::string text;
  for (unsigned char b : digest) {
    // The high half comes first: 0xA7 gives "a", then "7".
    text += Hex[b >> 4];
    text += Hex[b & 15];
  }
  return text;
}

std::string recording_build(const std::vector<uint8_t> &recording) {
  if (recording.size() < session::HeaderLength) return {};
  return std::string(recording.begin() + session::BuildIdOffset,
                     recording.begin() + session::BuildIdOffset + session::BuildIdLength);
}
