/*
 * Moves the received body into the response instead of copying it.
 */
#include "CurlHttpResponse.h"

#include <utility>

FCurlHttpResponse::FCurlHttpResponse(int32 InResponseCode, TArray<uint8>&& InContent)
	: ResponseCode(InResponseCode), Content(std::move(InContent))
{
}
