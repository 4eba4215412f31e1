#include "SystemEngineClock.h"

#include "Async/GameThreadTaskQueue.h"

#include <algorithm>
#include <chrono>

namespace
{
// Work is often posted a moment after the loop runs out of it (the transfer thread hands back a finished
// download while the next one is being sent): watching the queue that long before sleeping saves a sleep
// and a wake-up of the game thread per download, at the cost of this much busy time per idle wait.
constexpr double WatchSeconds = 300e-6;
}

double FSystemEngineClock::NowSeconds() const
{
	return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void FSystemEngineClock::WaitForWork(double MaxSeconds)
{
	FGameThreadTaskQueue& Queue = FGameThreadTaskQueue::Get();
	const double Start = NowSeconds();
	const double WatchUntil = Start + std::min(WatchSeconds, MaxSeconds);
	while (NowSeconds() < WatchUntil)
	{
		if (Queue.HasPending())
		{
			return;
		}
	}
	Queue.WaitForWork(MaxSeconds - (NowSeconds() - Start));
}
