// Fixed-width little-endian fields of the record files, in one place.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace kalo {

inline void EncodeInt16(char* dst, int16_t v) {
  uint16_t u = static_cast<uint16_t>(v);
  dst[0] = static_cast<char>(u & 0xff);
  dst[1] = static_cast<char>(u >> 8);
}

inline int16_t DecodeInt16(const char* src) {
  uint16_t u = static_cast<uint16_t>(static_cast<uint8_t>(src[0]) |
                                     (static_cast<uint16_t>(static_cast<uint8_t>(src[1])) << 8));
  return static_cast<int16_t>(u);
}

inline void EncodeFloat(char* dst, float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  for (int i = 0; i < 4; ++i) dst[i] = static_cast<char>((u >> (8 * i)) & 0xff);
}

inline float DecodeFloat(const char* src) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(static_cast<uint8_t>(src[i])) << (8 * i);
  float v;
  std::memcpy(&v, &u, 4);
  return v;
}

// A fixed-length text field: `text` blank padded on the right to N, or cut.
template <size_t N>
inline void SetTextField(char (&field)[N], std::string_view text) {
  size_t n = text.size() < N ? text.size() : N;
  std::memcpy(field, text.data(), n);
  std::memset(field + n, ' ', N - n);
}

// The whole field as a text of N bytes (NUL bytes included).
template <size_t N>
inline std::string FieldText(const char (&field)[N]) {
  return std::string(field, N);
}

template <size_t N>
inline bool FieldIsUnset(const char (&field)[N]) {
  for (size_t i = 0; i < N; ++i) {
    if (field[i] != '\0') return false;
  }
  return true;
}

}  // namespace kalo
