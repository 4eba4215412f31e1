#pragma once

#include "Containers/UnrealString.h"
#include "HttpFwd.h"
#include "HttpRequestCompleteDelegate.h"
#include "Serialization/Archive.h"
#include "Templates/SharedPointer.h"

// One HTTP request. Set it up, bind its completion and send it with ProcessRequest; the completion is
// delivered once, later, on the game thread (never inside ProcessRequest).
class IHttpRequest
{
public:
	virtual ~IHttpRequest() = default;

	virtual void SetURL(const FString& URL) = 0;
	virtual void SetVerb(const FString& Verb) = 0;
	// A header of the same name (ASCII case ignored) is replaced.
	virtual void SetHeader(const FString& HeaderName, const FString& HeaderValue) = 0;
	// Limit for the whole request, transfer included; 0 sets none.
	virtual void SetTimeout(float InTimeoutSecs) = 0;

	// The body is written into Stream as it arrives, on the transfer thread, instead of being held in
	// memory; the response's GetContent() is then empty. A write that puts the stream in error ends the
	// transfer as one that failed (no response). The request holds Stream until its completion; the stream
	// must not be touched before then. False, with nothing changed, while the request is in flight.
	virtual bool SetResponseBodyReceiveStream(TSharedRef<FArchive> Stream) = 0;

	virtual const FString& GetURL() const = 0;
	virtual const FString& GetVerb() const = 0;
	// Empty when the header is not set.
	virtual FString GetHeader(const FString& HeaderName) const = 0;
	virtual float GetTimeout() const = 0;

	virtual FHttpRequestCompleteDelegate& OnProcessRequestComplete() = 0;

	// Sends the request. False when it could not be sent (already in flight, or a URL that is refused);
	// a refused URL still gets its completion, with no response.
	virtual bool ProcessRequest() = 0;
};
