/*
 * Holds a request's settings and takes it through one send at a time. ProcessRequest marks it in
 * flight, checks the encoded URL and queues it on the transfer thread; a refused URL completes
 * through the game-thread queue instead. Both ways end in FinishRequest, which frees the request
 * for another send.
 */
#include "CurlHttpRequest.h"

#include "Async/GameThreadTaskQueue.h"
#include "HttpModule.h"
#include "HttpThread.h"
#include "HttpUrlEncoding.h"
#include "HttpUrlPolicy.h"
#include "Logging/LogMacros.h"

void FCurlHttpRequest::SetHeader(const FString& HeaderName, const FString& HeaderValue)
{
	for (std::pair<FString, FString>& Header : Headers)
	{
		if (Header.first == HeaderName)
		{
			Header.second = HeaderValue;
			return;
		}
	}
	Headers.emplace_back(HeaderName, HeaderValue);
}

FString FCurlHttpRequest::GetHeader(const FString& HeaderName) const
{
	for (const std::pair<FString, FString>& Header : Headers)
	{
		if (Header.first == HeaderName)
		{
			return Header.second;
		}
	}
	return FString();
}

bool FCurlHttpRequest::SetResponseBodyReceiveStream(TSharedRef<FArchive> Stream)
{
	if (bInFlight)
	{
		return false;
	}
	ResponseBodyStream = std::move(Stream);
	return true;
}

bool FCurlHttpRequest::ProcessRequest()
{
	if (bInFlight)
	{
		return false;
	}
	FHttpModule& Module = FHttpModule::Get();
	Module.NotifyRequestSent(*this);
	bInFlight = true;

	// The check judges the URL as it goes on the wire; log lines name it as the caller gave it.
	const FString SentURL(EncodeUrlForSending(URL));
	const FHttpUrlCheck Check = CheckHttpUrl(SentURL);
	if (!Check.bAllowed)
	{
		UE_LOG(LogTemp, Warning, TEXT("Http: refused to send %s: %s"), *URL, *Check.Refusal);
		// The request stays in flight until this queued completion runs, so a refusal gives the
		// caller false now and the callback later.
		FailLater();
		return false;
	}
	Module.GetThread().AddRequest(shared_from_this(), SentURL, Check.bLoopbackHost);
	return true;
}

void FCurlHttpRequest::FailLater()
{
	FGameThreadTaskQueue::Get().Enqueue([Self = shared_from_this()] { Self->FinishRequest(nullptr, false); });
}

void FCurlHttpRequest::FinishRequest(FHttpResponsePtr Response, bool bConnectedSuccessfully)
{
	// Cleared before the callback runs, so the callback can send this same request again.
	bInFlight = false;
	CompleteDelegate.ExecuteIfBound(shared_from_this(), std::move(Response), bConnectedSuccessfully);
}
