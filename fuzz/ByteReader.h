#pragma once
// Little-endian reading and writing of fuzz input bytes.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kesta {

class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool Has(std::size_t n) const { return m_size - m_pos >= n; }
    // The unsigned value of the next n bytes (n <= 4); the caller checked Has(n).
    std::uint32_t Take(std::size_t n)
    {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < n; ++i)
            v |= static_cast<std::uint32_t>(m_data[m_pos + i]) << (8 * i);
        m_pos += n;
        return v;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

inline void PutBytes(std::vector<std::uint8_t>* bytes, std::uint32_t v, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        bytes->push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline int AsInt32(std::uint32_t v) { return static_cast<int>(static_cast<std::int32_t>(v)); }
inline int AsInt16(std::uint32_t v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v)); }
inline int AsInt8(std::uint32_t v) { return static_cast<std::int8_t>(static_cast<std::uint8_t>(v)); }

} // namespace kesta
