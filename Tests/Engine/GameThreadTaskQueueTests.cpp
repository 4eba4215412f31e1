#include "Async/GameThreadTaskQueue.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

TEST(GameThreadTaskQueueTest, PostingFromAnotherThreadEndsTheWait)
{
	FGameThreadTaskQueue& Queue = FGameThreadTaskQueue::Get();
	Queue.ProcessPending();
	bool bRan = false;
	std::thread Poster([&] {
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
		Queue.Enqueue([&] { bRan = true; });
	});
	// A wait of a minute that ends as soon as the task is posted; the test would hang otherwise.
	EXPECT_TRUE(Queue.WaitForWork(60.0));
	Poster.join();
	EXPECT_FALSE(bRan) << "tasks run only when the game thread processes them";
	EXPECT_EQ(Queue.ProcessPending(), 1);
	EXPECT_TRUE(bRan);
}

TEST(GameThreadTaskQueueTest, TasksPostedWhileProcessingWaitForTheNextRound)
{
	FGameThreadTaskQueue& Queue = FGameThreadTaskQueue::Get();
	Queue.ProcessPending();
	int Runs = 0;
	Queue.Enqueue([&] {
		++Runs;
		Queue.Enqueue([&] { ++Runs; });
	});
	EXPECT_EQ(Queue.ProcessPending(), 1);
	EXPECT_EQ(Runs, 1);
	EXPECT_EQ(Queue.ProcessPending(), 1);
	EXPECT_EQ(Runs, 2);
}
