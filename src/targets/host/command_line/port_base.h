// The parallel port bases of --lpt1 and --lpt2, shared by both hosted
// targets: hexadecimal, up to four digits, with an optional 0x in front or h
// behind ("378", "0x378", "378h").
#pragma once

#include <cstdint>
#include <string>

inline bool parse_port_base(std::string text, uint16_t &base) {
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.erase(0, 2);
  if (!text.empty() && (text.back() == 'h' || text.back() == 'H')) text.pop_back();
  if (text.empty() || text.size() > 4) return false;
  unsigned value = 0;
  for (char c : text) {
    unsigned digit;
    if (c >= '0' && c <= '9')
      digit = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f')
      digit = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      digit = static_cast<unsigned>(c - 'A' + 10);
    else
      return false;
    value = value * 16 + digit;
  }
  base = static_cast<uint16_t>(value);
  return true;
}
