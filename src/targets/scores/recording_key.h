// What makes two submissions the same game: the SHA-256 of the recording's
// bytes (OpenSSL's libcrypto), as 64 lower-case hexadecimal digits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

std::string recording_key(const std::vector<uint8_t> &recording);

// The build id a recording's header names (32 hexadecimal digits), or empty
// when it is too short to name one.
std::string recording_build(const std::vector<uint8_t> &recording);
