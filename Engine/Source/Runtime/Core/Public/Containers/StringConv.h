#pragma once

#include "Containers/UnrealString.h"

#include <string>

// UTF-16 text converted to the engine's UTF-8 text: NUL-terminated as the Windows calls hand it, or a
// counted run of units (which may hold NULs) as a file holds it. A lone surrogate, which UTF-8 cannot
// carry, becomes U+FFFD.
class FUTF16ToTCHAR
{
public:
	explicit FUTF16ToTCHAR(const UTF16CHAR* Source);
	FUTF16ToTCHAR(const UTF16CHAR* Source, int32 Count);

	const TCHAR* Get() const { return Converted.c_str(); }
	int32 Length() const { return static_cast<int32>(Converted.size()); }
	FString ToString() const { return FString(Converted); }

private:
	std::string Converted;
};

// The converted text, alive until the end of the full expression that uses it.
#define UTF16_TO_TCHAR(Text) FUTF16ToTCHAR(Text).Get()
