/*
 * Runs one table of patterns and names through the wildcard matcher in a single loop, each row
 * stating whether the pattern must match the whole name; a star may stand for no characters, while
 * a question mark needs exactly one.
 */
#include "Misc/WildcardString.h"

#include <gtest/gtest.h>

TEST(FWildcardStringTest, MatchesWholeNamesIgnoringAsciiCase)
{
	struct FCase
	{
		const char* Pattern;
		const char* Name;
		bool bMatch;
	};
	const FCase Cases[] = {
		{"*", "anything.bin", true},
		{"*.txt", "notes.TXT", true},
		{"*.txt", "notes.txt.bak", false},
		{"*.txt", ".txt", true},
		{"Game.EXE", "game.exe", true},
		{"game.exe", "game.exe2", false},
		{"game", "game.exe", false},
		{"?at", "cat", true},
		{"?at", "at", false},
		{"?at", "chat", false},
		{"?", "\xC3\xA4", true},           // one UTF-8 character of two bytes
		{"\xC3\x84", "\xC3\xA4", false},   // case folding is ASCII only
		{"a*b*c", "aXXbYYbZc", true},
		{"a*b*c", "aXXbYYbZ", false},
		{"*a*", "banana", true},
		{"**", "x", true},
		{"a*", "a", true},
		{"*.*", "noextension", false},  // as a plain wildcard "*.*" needs a dot
		{"", "name", false},
		{"", "", false},
	};
	for (const FCase& Case : Cases)
	{
		// An expectation, unlike an assertion, lets the remaining rows run after a mismatch.
		EXPECT_EQ(FWildcardString::IsMatch(Case.Pattern, Case.Name), Case.bMatch)
			<< "pattern \"" << Case.Pattern << "\" name \"" << Case.Name << "\"";
	}
}
