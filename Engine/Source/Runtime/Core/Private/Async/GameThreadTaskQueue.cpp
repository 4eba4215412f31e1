/*
 * Passes tasks from the threads that enqueue them to the one that calls ProcessPending, in order
 * of arrival; one mutex guards the deque.
 */
#include "Async/GameThreadTaskQueue.h"

#include <chrono>

FGameThreadTaskQueue& FGameThreadTaskQueue::Get()
{
	static FGameThreadTaskQueue Instance;
	return Instance;
}

void FGameThreadTaskQueue::Enqueue(std::function<void()> Task)
{
	{
		std::lock_guard Lock(Mutex);
		Tasks.push_back(std::move(Task));
	}
	WorkPosted.notify_all();
}

int32 FGameThreadTaskQueue::ProcessPending()
{
	std::deque<std::function<void()>> Batch;
	{
		std::lock_guard Lock(Mutex);
		// Taking the whole batch lets tasks run without the lock, so a task may itself call
		// Enqueue; its new task waits for the next ProcessPending.
		Batch.swap(Tasks);
	}
	for (std::function<void()>& Task : Batch)
	{
		Task();
	}
	return static_cast<int32>(Batch.size());
}

bool FGameThreadTaskQueue::WaitForWork(double MaxSeconds)
{
	std::unique_lock Lock(Mutex);
	if (MaxSeconds > 0.0)
	{
		WorkPosted.wait_for(Lock, std::chrono::duration<double>(MaxSeconds), [this] { return !Tasks.empty(); });
	}
	return !Tasks.empty();
}

bool FGameThreadTaskQueue::HasPending()
{
	std::lock_guard Lock(Mutex);
	return !Tasks.empty();
}
