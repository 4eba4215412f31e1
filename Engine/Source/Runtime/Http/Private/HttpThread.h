#pragma once

#include "Containers/UnrealString.h"
#include "Templates/SharedPointer.h"

#include <memory>

class FCurlHttpRequest;

// The one thread that runs every transfer, over one libcurl multi handle whose connection cache keeps
// connections open for the next request. Finished requests are handed to the game-thread task queue.
class FHttpThread
{
public:
	FHttpThread();
	// Stops and joins the thread; transfers still running are dropped without a completion.
	~FHttpThread();
	FHttpThread(const FHttpThread&) = delete;
	FHttpThread& operator=(const FHttpThread&) = delete;

	// Game thread: copies what the transfer needs from Request and queues it, to be sent to SentURL (the
	// request's URL in its form for the wire).
	void AddRequest(TSharedRef<FCurlHttpRequest> Request, const FString& SentURL, bool bLoopbackHost);

private:
	class FImpl;
	std::unique_ptr<FImpl> Impl;
};
