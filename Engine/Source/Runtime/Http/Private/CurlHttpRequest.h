#pragma once

#include "Interfaces/IHttpRequest.h"

#include <memory>
#include <utility>
#include <vector>

// A request of the libcurl transfer thread. Set up, sent and completed on the game thread; the thread
// works on a copy of its fields taken when it is sent.
class FCurlHttpRequest final : public IHttpRequest, public std::enable_shared_from_this<FCurlHttpRequest>
{
public:
	using FHeaderList = std::vector<std::pair<FString, FString>>;

	void SetURL(const FString& InURL) override { URL = InURL; }
	void SetVerb(const FString& InVerb) override { Verb = InVerb; }
	void SetHeader(const FString& HeaderName, const FString& HeaderValue) override;
	void SetTimeout(float InTimeoutSecs) override { TimeoutSecs = InTimeoutSecs; }
	bool SetResponseBodyReceiveStream(TSharedRef<FArchive> Stream) override;

	const FString& GetURL() const override { return URL; }
	const FString& GetVerb() const override { return Verb; }
	FString GetHeader(const FString& HeaderName) const override;
	float GetTimeout() const override { return TimeoutSecs; }
	const FHeaderList& GetHeaders() const { return Headers; }
	const TSharedPtr<FArchive>& GetResponseBodyStream() const { return ResponseBodyStream; }

	FHttpRequestCompleteDelegate& OnProcessRequestComplete() override { return CompleteDelegate; }

	bool ProcessRequest() override;

	// Game thread: the request has ended with Response (null when none) and is free to be sent again.
	void FinishRequest(FHttpResponsePtr Response, bool bConnectedSuccessfully);

private:
	// Delivers a completion with no response from the game-thread queue, as a transfer would.
	void FailLater();

	FString URL;
	FString Verb = TEXT("GET");
	FHeaderList Headers;
	float TimeoutSecs = 0.0f;
	TSharedPtr<FArchive> ResponseBodyStream;
	FHttpRequestCompleteDelegate CompleteDelegate;
	bool bInFlight = false;
};
