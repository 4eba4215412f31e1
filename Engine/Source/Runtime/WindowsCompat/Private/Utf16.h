#pragma once

#include <string>
#include <string_view>

// UTF-8 to UTF-16 for text handed across the Windows calls. Bytes that are not valid UTF-8 (file names are
// arbitrary bytes here) become U+FFFD each.
std::u16string Utf8ToUtf16(std::string_view Utf8);

// Copies Text into Buffer of Capacity units with a closing NUL, cut short where it does not fit, never
// between the two halves of a surrogate pair.
void CopyTruncatedWithNul(const std::u16string& Text, char16_t* Buffer, std::size_t Capacity);
