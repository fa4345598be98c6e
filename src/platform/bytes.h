// Little-endian field access for the fixed-size records of a team disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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

// Appends the value's low bytes, little-endian, for the records ByteReader reads back.
inline void put_le(std::vector<uint8_t>& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Reads little-endian fields from a byte range, failing (never reading past the end) once
// any field does not fit: after the first failure every read gives 0 and nothing.
struct ByteReader {
    const uint8_t* p;
    size_t n, at = 0;
    bool ok = true;
    uint64_t le(int bytes) {
        if (!ok || n - at < static_cast<size_t>(bytes)) {
            ok = false;
            return 0;
        }
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(p[at + i]) << (8 * i);
        at += static_cast<size_t>(bytes);
        return v;
    }
    // The next count bytes, in place.
    bool take(size_t count, const uint8_t*& out) {
        if (!ok || n - at < count) return ok = false;
        out = p + at;
        at += count;
        return true;
    }
    // The next count bytes, copied.
    bool take(size_t count, std::vector<uint8_t>& out) {
        const uint8_t* from = nullptr;
        if (!take(count, from)) return false;
        out.assign(from, from + count);
        return true;
    }
    // A text of a two-byte length and then its bytes.
    std::string text() {
        const size_t count = le(2);
        const uint8_t* from = nullptr;
        if (!take(count, from)) return std::string();
        return std::string(reinterpret_cast<const char*>(from), count);
    }
};

}  // namespace td
