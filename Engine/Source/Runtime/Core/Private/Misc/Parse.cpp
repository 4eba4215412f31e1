/*
 * Splits text into tokens at white space and searches them for a switch. Token moves the caller's
 * pointer past what it consumed, so Param can call it until the text runs out.
 */
#include "Misc/Parse.h"

#include <string>

namespace
{
bool IsWhiteSpace(TCHAR Character)
{
	return Character == ' ' || Character == '\t' || Character == '\r' || Character == '\n';
}
}

bool FParse::Token(const TCHAR*& Stream, FString& OutToken)
{
	while (*Stream && IsWhiteSpace(*Stream))
	{
		++Stream;
	}
	if (!*Stream)
	{
		OutToken.Empty();
		return false;
	}
	std::string Token;
	bool bInQuotes = false;
	for (; *Stream && (bInQuotes || !IsWhiteSpace(*Stream)); ++Stream)
	{
		// A quote only toggles grouping and is dropped, even inside a token: -a="b c" gives -a=b
		// c.
		if (*Stream == '"')
		{
			bInQuotes = !bInQuotes;
		}
		else
		{
			Token += *Stream;
		}
	}
	OutToken = FString(std::move(Token));
	return true;
}

bool FParse::Param(const TCHAR* Stream, const TCHAR* Param)
{
	const FString Wanted = FString(TEXT("-")) + Param;
	FString Argument;
	while (Stream && Token(Stream, Argument))
	{
		// The whole token must match, ignoring ASCII case: for log, -LOG matches but -logs does
		// not.
		if (Argument == Wanted)
		{
			return true;
		}
	}
	return false;
}
