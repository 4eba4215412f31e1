/*
 * Percent-encodes byte by byte, with the caller's predicate choosing which bytes become '%' and
 * two hex digits.
 */
#include "HttpUrlEncoding.h"

#include <cstring>

namespace
{
bool MayNotStandInUrl(unsigned char Byte)
{
	// '%' is not listed, so escapes already in the URL pass unchanged: "%20" stays "%20".
	return Byte <= 0x20 || Byte >= 0x7F || std::strchr("\"<>\\^`{|}", Byte) != nullptr;
}
}

std::string EncodeUrlForSending(const FString& URL)
{
	return PercentEncode(URL.View(), &MayNotStandInUrl);
}

std::string PercentEncode(std::string_view Given, bool (*ShouldEncode)(unsigned char Byte))
{
	std::string Encoded;
	Encoded.reserve(Given.size());
	for (const char Character : Given)
	{
		// A plain char can be negative, which would index outside the digits; as unsigned, 0xC3
		// gives "%C3".
		const unsigned char Byte = static_cast<unsigned char>(Character);
		if (ShouldEncode(Byte))
		{
			Encoded += '%';
			Encoded += "0123456789ABCDEF"[Byte >> 4];
			Encoded += "0123456789ABCDEF"[Byte & 0xF];
		}
		else
		{
			Encoded += Character;
		}
	}
	return Encoded;
}
