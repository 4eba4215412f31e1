#pragma once

#include <cstddef>
#include <cstdint>

// The Windows scalar and handle types the process and window calls take, sized as on 64-bit Windows so
// that structures keep their layout: DWORD and LONG are 32 bits, WCHAR is a UTF-16 unit.
using BOOL = std::int32_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using LONG = std::int32_t;
using ULONG_PTR = std::uintptr_t;
using LPARAM = std::intptr_t;
using WCHAR = char16_t;
using LPWSTR = WCHAR*;
using LPDWORD = DWORD*;
using PDWORD = DWORD*;
using HANDLE = void*;

// A window is an opaque pointer-sized value; here it carries the X window id.
struct HWND__;
using HWND = HWND__*;

// Calling-convention marker; the only convention there is here.
#define CALLBACK

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;
constexpr DWORD MAX_PATH = 260;

inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));
