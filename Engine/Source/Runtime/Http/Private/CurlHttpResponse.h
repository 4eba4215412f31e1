#pragma once

#include "Interfaces/IHttpResponse.h"

// A response that arrived whole; made on the transfer thread, read on the game thread.
class FCurlHttpResponse final : public IHttpResponse
{
public:
	FCurlHttpResponse(int32 InResponseCode, TArray<uint8>&& InContent);

	int32 GetResponseCode() const override { return ResponseCode; }
	const TArray<uint8>& GetContent() const override { return Content; }

private:
	int32 ResponseCode;
	TArray<uint8> Content;
};
