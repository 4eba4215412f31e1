#include "SystemEngineClock.h"

#include "Async/GameThreadTaskQueue.h"

#include <chrono>

double FSystemEngineClock::NowSeconds() const
{
	return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void FSystemEngineClock::WaitForWork(double MaxSeconds)
{
	FGameThreadTaskQueue::Get().WaitForWork(MaxSeconds);
}
