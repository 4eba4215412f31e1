/*
 * Performs blocking GET requests through libcurl on one easy handle that lives as long as the
 * client. Get sets its options anew on each call, then curl_easy_perform hands the body chunk by
 * chunk to Receive, which appends it to the result through a Receiver on Get's stack.
 */
#include "CurlClient.h"

#include <mutex>

class CurlClient::Handle
{
public:
	Handle()
	{
		static std::once_flag GlobalInit;
		std::call_once(GlobalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
		Easy = curl_easy_init();
	}
	~Handle() { curl_easy_cleanup(Easy); }
	Handle(const Handle&) = delete;
	Handle& operator=(const Handle&) = delete;

	CURL* Get() const { return Easy; }

private:
	CURL* Easy = nullptr;
};

namespace
{

struct Receiver
{
	std::string* Body;
	std::size_t AbortAfterBytes;
};

size_t Receive(char* Data, size_t Size, size_t Count, void* UserData)
{
	auto* Into = static_cast<Receiver*>(UserData);
	Into->Body->append(Data, Size * Count);
	// Returning less than the chunk's size makes libcurl stop with CURLE_WRITE_ERROR. The chunk is
	// already appended by then, so with a limit of 10 and chunks of 8 the body ends at 16 bytes.
	if (Into->AbortAfterBytes != 0 && Into->Body->size() >= Into->AbortAfterBytes)
	{
		return 0;
	}
	return Size * Count;
}

} // namespace

CurlClient::CurlClient() : Easy(std::make_unique<Handle>())
{
}

CurlClient::~CurlClient() = default;

FetchResult CurlClient::Get(const std::string& Url, std::chrono::milliseconds Timeout, std::size_t AbortAfterBytes)
{
	FetchResult Result;
	Receiver Into{&Result.Body, AbortAfterBytes};
	CURL* Curl = Easy->Get();
	curl_easy_setopt(Curl, CURLOPT_URL, Url.c_str());
	curl_easy_setopt(Curl, CURLOPT_PATH_AS_IS, 1L);
	curl_easy_setopt(Curl, CURLOPT_NOSIGNAL, 1L);
	curl_easy_setopt(Curl, CURLOPT_TIMEOUT_MS, static_cast<long>(Timeout.count()));
	curl_easy_setopt(Curl, CURLOPT_WRITEFUNCTION, &Receive);
	// The handle keeps this pointer to a local after Get returns, so each call must set it again
	// before performing.
	curl_easy_setopt(Curl, CURLOPT_WRITEDATA, &Into);
	Result.Code = curl_easy_perform(Curl);
	curl_easy_getinfo(Curl, CURLINFO_RESPONSE_CODE, &Result.Status);
	curl_easy_getinfo(Curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &Result.DeclaredLength);
	return Result;
}
