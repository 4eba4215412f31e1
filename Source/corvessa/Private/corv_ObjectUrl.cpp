#include "corv_ObjectUrl.h"

#include "GenericPlatform/GenericPlatformHttp.h"

#include <string_view>

FString CorvObjectUrl::ForSending(const FString& URL, const FString& BaseURL)
{
	if (BaseURL.IsEmpty() || !URL.StartsWith(BaseURL, ESearchCase::CaseSensitive))
	{
		return URL;
	}
	// "/" separates the key's folders, so each part between two is encoded on its own.
	const std::string_view Key = URL.View().substr(BaseURL.Len());
	FString Sent = BaseURL;
	for (std::size_t Start = 0;;)
	{
		const std::size_t Slash = Key.find('/', Start);
		Sent += FGenericPlatformHttp::UrlEncode(FString(Key.substr(Start, Slash - Start)));
		if (Slash == std::string_view::npos)
		{
			return Sent;
		}
		Sent += TEXT("/");
		Start = Slash + 1;
	}
}
