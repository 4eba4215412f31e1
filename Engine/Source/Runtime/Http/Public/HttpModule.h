#pragma once

#include "Interfaces/IHttpRequest.h"
#include "Templates/SharedPointer.h"

#include <functional>
#include <memory>
#include <mutex>

class FHttpThread;

// Entry point of HTTP: makes requests and owns the one transfer thread that carries them. Plain http is
// sent only to loopback hosts; https keeps peer and host verification.
class FHttpModule
{
public:
	static FHttpModule& Get();

	TSharedRef<IHttpRequest> CreateRequest();

	// Called on the game thread with each request as it is sent, before any check of its URL; lets tools
	// and tests see what goes out. An empty function removes it.
	using FRequestSentHook = std::function<void(const IHttpRequest& Request)>;
	void SetRequestSentHook(FRequestSentHook Hook);

	// Stops the transfer thread. Requests still in flight end without a completion. The next request
	// starts the thread again.
	void ShutdownModule();

	FHttpModule(const FHttpModule&) = delete;
	FHttpModule& operator=(const FHttpModule&) = delete;

private:
	friend class FCurlHttpRequest;

	FHttpModule();
	~FHttpModule();

	// The transfer thread, started on first use.
	FHttpThread& GetThread();
	void NotifyRequestSent(const IHttpRequest& Request) const;

	mutable std::mutex Mutex;
	std::unique_ptr<FHttpThread> Thread;
	FRequestSentHook RequestSentHook;
};
