/*
 * Converts UTF-8 bytes to UTF-16 units and copies such text into fixed-size buffers. The
 * conversion loop leaves advancing its index to the decoder, which moves past one whole sequence
 * or one bad byte, so a valid character after a broken sequence is still read. Neither step
 * reports failure to its caller.
 */
#include "Utf16.h"

#include <cstdint>

namespace
{
constexpr char32_t ReplacementCharacter = 0xFFFD;

// Decodes one code point at Text[Index], advancing Index; malformed input yields U+FFFD and one byte.
char32_t DecodeOne(std::string_view Text, std::size_t& Index)
{
	const auto Byte = [&](std::size_t At) { return static_cast<std::uint8_t>(Text[At]); };
	const std::uint8_t Lead = Byte(Index);
	std::size_t Length;
	char32_t CodePoint;
	// Smallest value that needs this length: C0 80 decodes to 0, below 0x80, and is rejected.
	char32_t Minimum;
	if (Lead < 0x80)
	{
		++Index;
		return Lead;
	}
	if ((Lead & 0xE0) == 0xC0)
	{
		Length = 2;
		CodePoint = Lead & 0x1F;
		Minimum = 0x80;
	}
	else if ((Lead & 0xF0) == 0xE0)
	{
		Length = 3;
		CodePoint = Lead & 0x0F;
		Minimum = 0x800;
	}
	else if ((Lead & 0xF8) == 0xF0)
	{
		Length = 4;
		CodePoint = Lead & 0x07;
		Minimum = 0x10000;
	}
	else
	{
		++Index;
		return ReplacementCharacter;
	}
	// Checked before the loop below reads the continuation bytes, which could otherwise lie past
	// the end.
	if (Index + Length > Text.size())
	{
		++Index;
		return ReplacementCharacter;
	}
	for (std::size_t Offset = 1; Offset < Length; ++Offset)
	{
		const std::uint8_t Continuation = Byte(Index + Offset);
		if ((Continuation & 0xC0) != 0x80)
		{
			++Index;
			return ReplacementCharacter;
		}
		CodePoint = (CodePoint << 6) | (Continuation & 0x3F);
	}
	// Over-long forms, surrogate halves and values past Unicode are not characters.
	if (CodePoint < Minimum || CodePoint > 0x10FFFF || (CodePoint >= 0xD800 && CodePoint <= 0xDFFF))
	{
		++Index;
		return ReplacementCharacter;
	}
	Index += Length;
	return CodePoint;
}
}

std::u16string Utf8ToUtf16(std::string_view Utf8)
{
	std::u16string Result;
	// Enough for any input, since no sequence yields more units than it has bytes.
	Result.reserve(Utf8.size());
	for (std::size_t Index = 0; Index < Utf8.size();)
	{
		const char32_t CodePoint = DecodeOne(Utf8, Index);
		if (CodePoint < 0x10000)
		{
			Result += static_cast<char16_t>(CodePoint);
		}
		else
		{
			// U+1F600 gives offset 0xF600, hence D83D and DE00.
			const char32_t Offset = CodePoint - 0x10000;
			Result += static_cast<char16_t>(0xD800 + (Offset >> 10));
			Result += static_cast<char16_t>(0xDC00 + (Offset & 0x3FF));
		}
	}
	return Result;
}

void CopyTruncatedWithNul(const std::u16string& Text, char16_t* Buffer, std::size_t Capacity)
{
	if (Capacity == 0)
	{
		return;
	}
	std::size_t Count = Text.size() < Capacity - 1 ? Text.size() : Capacity - 1;
	// With Capacity 3, "a" plus a pair gives Count 2, ending on the high half, so only "a" is
	// kept.
	const bool bCutsPair = Count > 0 && Count < Text.size() && Text[Count - 1] >= 0xD800 && Text[Count - 1] <= 0xDBFF;
	if (bCutsPair)
	{
		--Count;
	}
	Text.copy(Buffer, Count);
	Buffer[Count] = u'\0';
}
