/*
 * Converts UTF-16 to UTF-8 in one pass: the constructor joins surrogate pairs into code points and
 * AppendUtf8 writes each as one to four bytes. A null source given without a count yields empty
 * text.
 */
#include "Containers/StringConv.h"

namespace
{
constexpr char32_t ReplacementCharacter = 0xFFFD;

bool IsHighSurrogate(char16_t Unit) { return Unit >= 0xD800 && Unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t Unit) { return Unit >= 0xDC00 && Unit <= 0xDFFF; }

void AppendUtf8(std::string& Out, char32_t CodePoint)
{
	if (CodePoint < 0x80)
	{
		Out += static_cast<char>(CodePoint);
	}
	else if (CodePoint < 0x800)
	{
		// The lead byte takes the bits above the low six: 0xE9 becomes 0xC3 0xA9.
		Out += static_cast<char>(0xC0 | (CodePoint >> 6));
		Out += static_cast<char>(0x80 | (CodePoint & 0x3F));
	}
	else if (CodePoint < 0x10000)
	{
		Out += static_cast<char>(0xE0 | (CodePoint >> 12));
		Out += static_cast<char>(0x80 | ((CodePoint >> 6) & 0x3F));
		Out += static_cast<char>(0x80 | (CodePoint & 0x3F));
	}
	else
	{
		Out += static_cast<char>(0xF0 | (CodePoint >> 18));
		Out += static_cast<char>(0x80 | ((CodePoint >> 12) & 0x3F));
		Out += static_cast<char>(0x80 | ((CodePoint >> 6) & 0x3F));
		Out += static_cast<char>(0x80 | (CodePoint & 0x3F));
	}
}
}

FUTF16ToTCHAR::FUTF16ToTCHAR(const UTF16CHAR* Source)
	: FUTF16ToTCHAR(Source, Source ? static_cast<int32>(std::char_traits<char16_t>::length(Source)) : 0)
{
}

FUTF16ToTCHAR::FUTF16ToTCHAR(const UTF16CHAR* Source, int32 Count)
{
	Converted.reserve(static_cast<size_t>(Count));
	for (int32 Index = 0; Index < Count; ++Index)
	{
		const UTF16CHAR Unit = Source[Index];
		if (IsHighSurrogate(Unit) && Index + 1 < Count && IsLowSurrogate(Source[Index + 1]))
		{
			// D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step of Index
			// skips the low half just used.
			AppendUtf8(Converted, 0x10000 + ((static_cast<char32_t>(Unit) - 0xD800) << 10) + (Source[Index + 1] - 0xDC00));
			++Index;
		}
		else if (IsHighSurrogate(Unit) || IsLowSurrogate(Unit))
		{
			// An unpaired half becomes U+FFFD, and the unit after it is still read on its own.
			AppendUtf8(Converted, ReplacementCharacter);
		}
		else
		{
			AppendUtf8(Converted, Unit);
		}
	}
}
