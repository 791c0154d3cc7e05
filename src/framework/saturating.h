#pragma once

// Saturating arithmetic on 64-bit lengths and sizes: what a file claims may
// be any number, and a sum or product of claims must never wrap to a small
// or negative one.

#include <cstdint>
#include <limits>

namespace fw {

inline std::int64_t AddClamped(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

inline std::int64_t MulClamped(std::int64_t a, std::int64_t b)
{
    std::int64_t product = 0;
    if (!__builtin_mul_overflow(a, b, &product))
        return product;
    return (a < 0) != (b < 0) ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
}

} // namespace fw
