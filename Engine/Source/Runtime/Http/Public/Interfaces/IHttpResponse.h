#pragma once

#include "Containers/Array.h"
#include "CoreTypes.h"
#include "HttpFwd.h"

// A response received whole: its status code and its body bytes exactly as they came.
class IHttpResponse
{
public:
	virtual ~IHttpResponse() = default;

	virtual int32 GetResponseCode() const = 0;
	virtual const TArray<uint8>& GetContent() const = 0;
};
