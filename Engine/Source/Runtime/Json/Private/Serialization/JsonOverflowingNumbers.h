#pragma once

#include "JsonDocument.h"

#include <string_view>

// Numbers beyond the range of a double (1e400, or an integer of 400 digits). Standard JSON allows them, but
// nlohmann/json refuses the whole document that holds one. For such a document a scan that knows only
// strings and number tokens writes each of them as 0, and the parse of that text puts an infinity of the
// number's sign back in its place: a value that every conversion reads as out of range, while the rest of the
// document reads as written.
struct FJsonOverflowingNumbers
{
	// For a text that the parser refused: its document when numbers beyond a double's range were all that
	// stood in the way, otherwise a discarded value. Linear in the text's length, however many such numbers.
	static FJsonNode Parse(std::string_view Text);
};
