#include "HttpUrlEncoding.h"

#include <cstring>

namespace
{
bool MayNotStandInUrl(unsigned char Byte)
{
	return Byte <= 0x20 || Byte >= 0x7F || std::strchr("\"<>\\^`{|}", Byte) != nullptr;
}
}

std::string EncodeUrlForSending(const FString& URL)
{
	const std::string Given = URL.ToStdString();
	std::string Sent;
	Sent.reserve(Given.size());
	for (const char Character : Given)
	{
		const unsigned char Byte = static_cast<unsigned char>(Character);
		if (MayNotStandInUrl(Byte))
		{
			Sent += '%';
			Sent += "0123456789ABCDEF"[Byte >> 4];
			Sent += "0123456789ABCDEF"[Byte & 0xF];
		}
		else
		{
			Sent += Character;
		}
	}
	return Sent;
}
