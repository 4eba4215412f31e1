#pragma once

#include "CoreTypes.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

// Work posted to the game thread from any thread. The engine loop runs the pending tasks once per frame
// and, when it has nothing else to do, waits here: posting a task ends that wait at once.
class FGameThreadTaskQueue
{
public:
	static FGameThreadTaskQueue& Get();

	void Enqueue(std::function<void()> Task);

	// Runs the tasks posted before this call, in posting order; tasks they post wait for the next call.
	// Returns how many ran.
	int32 ProcessPending();

	// Waits until a task is pending or MaxSeconds have passed; true when a task is pending.
	bool WaitForWork(double MaxSeconds);

	bool HasPending();

private:
	std::mutex Mutex;
	std::condition_variable WorkPosted;
	std::deque<std::function<void()>> Tasks;
};
