#pragma once

#include "CoreTypes.h"

#include <string>

// UTF-16 text as the Windows calls hand it (NUL-terminated), converted to the engine's UTF-8 text. A lone
// surrogate, which UTF-8 cannot carry, becomes U+FFFD.
class FUTF16ToTCHAR
{
public:
	explicit FUTF16ToTCHAR(const UTF16CHAR* Source);

	const TCHAR* Get() const { return Converted.c_str(); }
	int32 Length() const { return static_cast<int32>(Converted.size()); }

private:
	std::string Converted;
};

// The converted text, alive until the end of the full expression that uses it.
#define UTF16_TO_TCHAR(Text) FUTF16ToTCHAR(Text).Get()
