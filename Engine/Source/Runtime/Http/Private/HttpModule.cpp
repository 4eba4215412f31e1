#include "HttpModule.h"

#include "Async/GameThreadTaskQueue.h"
#include "CurlHttpRequest.h"
#include "HttpLog.h"
#include "HttpThread.h"

DEFINE_LOG_CATEGORY(LogHttp, Log)

FHttpModule& FHttpModule::Get()
{
	static FHttpModule Module;
	return Module;
}

FHttpModule::FHttpModule()
{
	// The transfer thread posts to the game-thread queue until it is joined, so the queue must be
	// made first and outlive this module.
	FGameThreadTaskQueue::Get();
}

FHttpModule::~FHttpModule()
{
	ShutdownModule();
}

TSharedRef<IHttpRequest> FHttpModule::CreateRequest()
{
	return MakeShared<FCurlHttpRequest>();
}

void FHttpModule::SetRequestSentHook(FRequestSentHook Hook)
{
	std::lock_guard Lock(Mutex);
	RequestSentHook = std::move(Hook);
}

void FHttpModule::ShutdownModule()
{
	std::unique_ptr<FHttpThread> Stopping;
	{
		std::lock_guard Lock(Mutex);
		Stopping.swap(Thread);
	}
}

FHttpThread& FHttpModule::GetThread()
{
	std::lock_guard Lock(Mutex);
	if (!Thread)
	{
		Thread = std::make_unique<FHttpThread>();
	}
	return *Thread;
}

void FHttpModule::NotifyRequestSent(const IHttpRequest& Request) const
{
	FRequestSentHook Hook;
	{
		std::lock_guard Lock(Mutex);
		Hook = RequestSentHook;
	}
	if (Hook)
	{
		Hook(Request);
	}
}
