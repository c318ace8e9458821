// A 64-bit fingerprint of bytes (FNV-1a): tells whether a file still holds
// what it held, without keeping its bytes. Not a defence against anyone
// who means to make two texts alike, only against accidents.
#pragma once

#include <cstdint>
#include <string_view>

namespace kalo {

constexpr uint64_t kFingerprintStart = 14695981039346656037ull;

// The fingerprint of `bytes`, or of bytes that follow those `start` was
// the fingerprint of.
inline uint64_t Fingerprint(std::string_view bytes, uint64_t start = kFingerprintStart) {
  uint64_t h = start;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace kalo
