/*
 * Decides whether a URL may be sent, and gives the reason when it may not. CheckHttpUrl parses the
 * text once, then judges the scheme and host that libcurl read out of it, so no check works on the
 * raw string.
 */
#include "HttpUrlPolicy.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>

#include <cstring>
#include <string>

namespace
{
// Parsed with libcurl's own parser, so the host judged here is the host the transfer connects to.
class FCurlUrl
{
public:
	FCurlUrl() : Handle(curl_url()) {}
	~FCurlUrl() { curl_url_cleanup(Handle); }
	FCurlUrl(const FCurlUrl&) = delete;
	FCurlUrl& operator=(const FCurlUrl&) = delete;

	// With no flags libcurl does not guess a missing scheme, so "example.com/x" is refused here.
	bool Parse(const FString& URL) { return Handle && curl_url_set(Handle, CURLUPART_URL, *URL, 0) == CURLUE_OK; }

	std::string GetPart(CURLUPart Part) const
	{
		char* Value = nullptr;
		std::string Result;
		if (curl_url_get(Handle, Part, &Value, 0) == CURLUE_OK && Value)
		{
			Result = Value;
		}
		curl_free(Value);
		return Result;
	}

private:
	CURLU* Handle;
};

bool IsLoopbackHost(const std::string& Host)
{
	if (EqualsIgnoreAsciiCase(Host, "localhost"))
	{
		return true;
	}
	in_addr V4{};
	if (inet_pton(AF_INET, Host.c_str(), &V4) == 1)
	{
		return (ntohl(V4.s_addr) >> 24) == 127;
	}
	// libcurl keeps the brackets around an IPv6 host, while inet_pton takes the bare address, so
	// "[::1]" is tested as "::1".
	if (Host.size() > 2 && Host.front() == '[' && Host.back() == ']')
	{
		in6_addr V6{};
		const std::string Inner = Host.substr(1, Host.size() - 2);
		return inet_pton(AF_INET6, Inner.c_str(), &V6) == 1 && std::memcmp(&V6, &in6addr_loopback, sizeof(V6)) == 0;
	}
	return false;
}
}

FHttpUrlCheck CheckHttpUrl(const FString& URL)
{
	FHttpUrlCheck Check;
	FCurlUrl Parsed;
	if (!Parsed.Parse(URL))
	{
		Check.Refusal = TEXT("not a valid URL");
		return Check;
	}
	const std::string Scheme = Parsed.GetPart(CURLUPART_SCHEME);
	Check.bLoopbackHost = IsLoopbackHost(Parsed.GetPart(CURLUPART_HOST));
	if (EqualsIgnoreAsciiCase(Scheme, "https"))
	{
		Check.bAllowed = true;
	}
	else if (!EqualsIgnoreAsciiCase(Scheme, "http"))
	{
		Check.Refusal = TEXT("only http and https are allowed");
	}
	else if (!Check.bLoopbackHost)
	{
		Check.Refusal = TEXT("plain http is allowed only to a loopback host");
	}
	else
	{
		Check.bAllowed = true;
	}
	return Check;
}
