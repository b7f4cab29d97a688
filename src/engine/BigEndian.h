#pragma once
#include <cstdint>

// Numbers as the database engine's files store them: the most significant byte first.
namespace BigEndian {

inline std::uint32_t Read32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return std::uint32_t(u[0]) << 24 | std::uint32_t(u[1]) << 16 | std::uint32_t(u[2]) << 8 | u[3];
}

inline std::uint32_t Read16(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return std::uint32_t(u[0]) << 8 | u[1];
}

} // namespace BigEndian
