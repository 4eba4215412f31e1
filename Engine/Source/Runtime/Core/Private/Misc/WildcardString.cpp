#include "Misc/WildcardString.h"

#include "Containers/UnrealString.h"

namespace
{
// Position just past the UTF-8 sequence that starts at Position.
size_t NextCharacter(std::string_view Text, size_t Position)
{
	++Position;
	while (Position < Text.size() && (static_cast<uint8>(Text[Position]) & 0xC0) == 0x80)
	{
		++Position;
	}
	return Position;
}
}

bool FWildcardString::IsMatch(std::string_view Pattern, std::string_view Name)
{
	if (Pattern.empty())
	{
		return false;
	}
	// Greedy scan that remembers the last "*": on a mismatch the star takes one more character and the
	// rest of the pattern is tried again from there. One remembered star is enough, since a later star can
	// absorb whatever an earlier one would have.
	size_t PatternPos = 0;
	size_t NamePos = 0;
	size_t StarPos = std::string_view::npos;
	size_t StarNamePos = 0;
	while (NamePos < Name.size())
	{
		if (PatternPos < Pattern.size() && Pattern[PatternPos] == '*')
		{
			StarPos = PatternPos++;
			StarNamePos = NamePos;
		}
		else if (PatternPos < Pattern.size() && Pattern[PatternPos] == '?')
		{
			++PatternPos;
			NamePos = NextCharacter(Name, NamePos);
		}
		else if (PatternPos < Pattern.size() && ToLowerAscii(Pattern[PatternPos]) == ToLowerAscii(Name[NamePos]))
		{
			++PatternPos;
			++NamePos;
		}
		else if (StarPos != std::string_view::npos)
		{
			PatternPos = StarPos + 1;
			StarNamePos = NextCharacter(Name, StarNamePos);
			NamePos = StarNamePos;
		}
		else
		{
			return false;
		}
	}
	while (PatternPos < Pattern.size() && Pattern[PatternPos] == '*')
	{
		++PatternPos;
	}
	return PatternPos == Pattern.size();
}
