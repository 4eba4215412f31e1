/*
 * Searches, cuts and formats strings, with positions and counts in bytes. The searching methods go
 * through FindIn and the comparing ones through SameText, which both choose between an exact match
 * and one that ignores the case of ASCII letters only. The cutting methods clamp their arguments,
 * so an out-of-range count shortens the result instead of failing.
 */
#include "Containers/UnrealString.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

bool EqualsIgnoreAsciiCase(std::string_view A, std::string_view B)
{
	return A.size() == B.size() &&
		std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) { return ToLowerAscii(X) == ToLowerAscii(Y); });
}

namespace
{
// Returns the first match at or after From, or npos. An empty Needle matches at From, so Contains
// and Find accept an empty string, while StartsWith and EndsWith refuse one.
size_t FindIn(std::string_view Haystack, std::string_view Needle, size_t From, ESearchCase::Type SearchCase)
{
	if (SearchCase == ESearchCase::CaseSensitive)
	{
		return Haystack.find(Needle, From);
	}
	if (Needle.size() > Haystack.size())
	{
		return std::string_view::npos;
	}
	for (size_t Pos = From; Pos + Needle.size() <= Haystack.size(); ++Pos)
	{
		if (EqualsIgnoreAsciiCase(Haystack.substr(Pos, Needle.size()), Needle))
		{
			return Pos;
		}
	}
	return std::string_view::npos;
}

bool SameText(std::string_view A, std::string_view B, ESearchCase::Type SearchCase)
{
	return SearchCase == ESearchCase::CaseSensitive ? A == B : EqualsIgnoreAsciiCase(A, B);
}
}

bool FString::Equals(const FString& Other, ESearchCase::Type SearchCase) const
{
	return SameText(Data, Other.Data, SearchCase);
}

bool FString::Contains(const FString& SubStr, ESearchCase::Type SearchCase) const
{
	return FindIn(Data, SubStr.Data, 0, SearchCase) != std::string_view::npos;
}

bool FString::StartsWith(const FString& Prefix, ESearchCase::Type SearchCase) const
{
	// The size test must come before the comparison, which would otherwise take a shorter piece
	// than the prefix.
	return !Prefix.IsEmpty() && Prefix.Data.size() <= Data.size() &&
		SameText(View().substr(0, Prefix.Data.size()), Prefix.Data, SearchCase);
}

bool FString::EndsWith(const FString& Suffix, ESearchCase::Type SearchCase) const
{
	return !Suffix.IsEmpty() && Suffix.Data.size() <= Data.size() &&
		SameText(View().substr(Data.size() - Suffix.Data.size()), Suffix.Data, SearchCase);
}

int32 FString::Find(const FString& SubStr, ESearchCase::Type SearchCase) const
{
	const size_t Pos = FindIn(Data, SubStr.Data, 0, SearchCase);
	return Pos == std::string_view::npos ? INDEX_NONE : static_cast<int32>(Pos);
}

FString FString::Replace(const FString& From, const FString& To, ESearchCase::Type SearchCase) const
{
	// An empty From would match at the same place for ever, since Start would not move on.
	if (From.IsEmpty())
	{
		return *this;
	}
	std::string Result;
	Result.reserve(Data.size());
	size_t Start = 0;
	for (size_t Pos; (Pos = FindIn(Data, From.Data, Start, SearchCase)) != std::string_view::npos;)
	{
		Result.append(Data, Start, Pos - Start);
		Result += To.Data;
		// The search goes on in the original text after the match, so inserted text is not
		// searched again: replacing "a" with "aa" in "aba" gives "aabaa" and ends.
		Start = Pos + From.Data.size();
	}
	Result.append(Data, Start, std::string::npos);
	return FString(std::move(Result));
}

FString FString::Left(int32 Count) const
{
	return FString(Data.substr(0, static_cast<size_t>(std::clamp(Count, 0, Len()))));
}

FString FString::LeftChop(int32 Count) const
{
	// Chopping 2 from "abcde" keeps 3 bytes; chopping 9 is clamped to 5 and leaves nothing.
	return Left(Len() - std::clamp(Count, 0, Len()));
}

FString FString::Mid(int32 Start, int32 Count) const
{
	const int32 First = std::clamp(Start, 0, Len());
	// For "abcdef", Mid(4, 10) has 2 bytes available and gives "ef". A negative Start becomes 0
	// without shortening Count.
	const int32 Available = Len() - First;
	return FString(Data.substr(static_cast<size_t>(First), static_cast<size_t>(std::clamp(Count, 0, Available))));
}

FString FString::Printf(const TCHAR* Format, ...)
{
	va_list Args;
	va_start(Args, Format);
	FString Result = PrintfV(Format, Args);
	va_end(Args);
	return Result;
}

FString FString::PrintfV(const TCHAR* Format, va_list Args)
{
	va_list Copy;
	// The measuring pass uses up its argument list, so it works on a copy and leaves Args for the
	// second pass.
	va_copy(Copy, Args);
	const int Needed = std::vsnprintf(nullptr, 0, Format, Copy);
	va_end(Copy);
	std::string Result(Needed > 0 ? static_cast<size_t>(Needed) : 0, '\0');
	if (Needed > 0)
	{
		// The extra byte is for the closing null, which lands on the string's own terminator. A
		// format error or an empty result skips this and gives an empty string.
		std::vsnprintf(Result.data(), Result.size() + 1, Format, Args);
	}
	return FString(std::move(Result));
}
