#pragma once

#include "Containers/UnrealString.h"

#include <string>
#include <string_view>

// The form of a URL that goes on the wire. Object keys may hold spaces, non-ASCII letters and other bytes
// that may not stand in a URL; each such byte (controls, space, 0x7F and above, and " < > \ ^ ` { | })
// is sent as "%XX" of its UTF-8 byte. Every other byte stays exactly as given, an existing "%XX", "/",
// "?", "#" and "+" included, so a URL that was already valid is sent unchanged.
std::string EncodeUrlForSending(const FString& URL);

// Given with each byte for which ShouldEncode is true written as "%XX" (upper-case hex).
std::string PercentEncode(std::string_view Given, bool (*ShouldEncode)(unsigned char Byte));
