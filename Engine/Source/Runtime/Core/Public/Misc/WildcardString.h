#pragma once

#include "CoreTypes.h"

#include <string_view>

// File-name patterns: "*" stands for any run of characters (none included), "?" for exactly one character
// (one UTF-8 sequence), every other character for itself with the case of ASCII letters ignored. The
// pattern must cover the whole name; an empty pattern matches no name. Both file finds use this one matcher.
struct FWildcardString
{
	static bool IsMatch(std::string_view Pattern, std::string_view Name);
	// The pattern that the file finds match with: "*.*" is read as every name, as "*".
	static std::string_view FileNamePattern(std::string_view Pattern) { return Pattern == "*.*" ? std::string_view("*") : Pattern; }
};
