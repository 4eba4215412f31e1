#pragma once

#include <cstddef>
#include <cstdint>

// Fixed-size integer names and the character type. Text is UTF-8 throughout, so TCHAR is char and TEXT()
// leaves a literal as it is; conversion to UTF-16 happens only at the Windows boundary.
using int8 = std::int8_t;
using int16 = std::int16_t;
using int32 = std::int32_t;
using int64 = std::int64_t;
using uint8 = std::uint8_t;
using uint16 = std::uint16_t;
using uint32 = std::uint32_t;
using uint64 = std::uint64_t;
using TCHAR = char;
using UTF16CHAR = char16_t;

#define TEXT(x) x

#define INDEX_NONE (-1)
