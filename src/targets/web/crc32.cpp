// zlib's crc32(), which the session codec checks a recording's header with,
// for the page's build, which has no zlib: the same CRC-32 (the polynomial
// EDB88320h, reflected), computed bit by bit since the check covers only
// the header's first 54 bytes.
#include <zlib.h>

#include <cstdint>

extern "C" uLong crc32(uLong crc, const Bytef *buf, uInt len) {
  if (buf == nullptr) return 0;
  uint32_t c = static_cast<uint32_t>(crc) ^ 0xFFFFFFFFu;
  for (uInt i = 0; i < len; ++i) {
    c ^= buf[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return c ^ 0xFFFFFFFFu;
}
