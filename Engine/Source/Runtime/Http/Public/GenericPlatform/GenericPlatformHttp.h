#pragma once

#include "Containers/UnrealString.h"

// Helpers for building the URLs that requests are sent to.
class FGenericPlatformHttp
{
public:
	// The text as one part of a URL that the receiver reads back byte for byte: every UTF-8 byte outside
	// A-Z a-z 0-9 - . _ ~ becomes "%XX" (upper-case hex), "/", "%" and "+" included.
	static FString UrlEncode(const FString& UnencodedString);
};
