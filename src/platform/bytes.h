// Little-endian field access for the fixed-size records of a team disk.
#pragma once

#include <cstddef>
#include <cstdint>

namespace td {

inline int16_t le16(const uint8_t* p) {
    return static_cast<int16_t>(p[0] | (p[1] << 8));
}
inline uint16_t le16u(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline void set_le16(uint8_t* p, int v) {
    p[0] = static_cast<uint8_t>(v & 0xFF);
    p[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}
inline int8_t s8(const uint8_t* p) {
    return static_cast<int8_t>(p[0]);
}

}  // namespace td
