#pragma once

#include <curl/curl.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

// What one GET ended with, as libcurl saw it.
struct FetchResult
{
	CURLcode Code = CURLE_OK;
	long Status = 0;
	std::string Body;
	curl_off_t DeclaredLength = -1; // Content-Length of the answer, -1 when none came
};

// A libcurl easy handle: sequential requests on one client reuse its connection.
class CurlClient
{
public:
	CurlClient();
	~CurlClient();
	CurlClient(const CurlClient&) = delete;
	CurlClient& operator=(const CurlClient&) = delete;

	// The URL's path is sent as written, "../" included. A zero Timeout means none. A non-zero
	// AbortAfterBytes hangs up once that many body bytes have arrived.
	FetchResult Get(const std::string& Url, std::chrono::milliseconds Timeout = {}, std::size_t AbortAfterBytes = 0);

private:
	class Handle;
	std::unique_ptr<Handle> Easy;
};
