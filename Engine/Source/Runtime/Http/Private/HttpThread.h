#pragma once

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

	// Game thread: copies what the transfer needs from Request and queues it.
	void AddRequest(TSharedRef<FCurlHttpRequest> Request, bool bLoopbackHost);

private:
	class FImpl;
	std::unique_ptr<FImpl> Impl;
};
