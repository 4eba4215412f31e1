/*
 * Checks that a file lock admits one holder at a time, even between two lock objects in one
 * process, that releasing it leaves the lock file on the disk, and that a child process started
 * meanwhile does not keep it held.
 */
#include "HAL/ExclusiveFileLock.h"
#include "TestProcesses.h"
#include "TestProject.h"

#include <gtest/gtest.h>
#include <spawn.h>

extern char** environ;

TEST(ExclusiveFileLockTest, OneHolderAtATime)
{
	FTestProject Project;
	const FString LockFile(Project.Path("Saved/sub/corvessa.lock"));
	FExclusiveFileLock Holder;
	FExclusiveFileLock Other;
	ASSERT_EQ(Holder.TryAcquire(LockFile), EFileLockResult::Acquired) << "the missing folders are created";
	EXPECT_TRUE(Holder.IsHeld());
	EXPECT_EQ(Other.TryAcquire(LockFile), EFileLockResult::HeldElsewhere);
	EXPECT_FALSE(Other.IsHeld());

	Holder.Release();
	EXPECT_FALSE(Holder.IsHeld());
	EXPECT_EQ(Other.TryAcquire(LockFile), EFileLockResult::Acquired);
	EXPECT_TRUE(FTestProject::Exists(Project.Path("Saved/sub/corvessa.lock")));

	// A regular file stands where the lock's folder would have to be made, so the result must be
	// Failed and not HeldElsewhere.
	FTestProject::WriteFile(Project.Path("plain"), "a file where a folder must go");
	FExclusiveFileLock Impossible;
	EXPECT_EQ(Impossible.TryAcquire(FString(Project.Path("plain/corvessa.lock"))), EFileLockResult::Failed);
}

TEST(ExclusiveFileLockTest, ProgramsStartedByTheHolderDoNotKeepIt)
{
	FTestProject Project;
	const FString LockFile(Project.Path("corvessa.lock"));
	FExclusiveFileLock Holder;
	ASSERT_EQ(Holder.TryAcquire(LockFile), EFileLockResult::Acquired);
	char Program[] = "/bin/sleep";
	char Seconds[] = "60";
	char* Argv[] = {Program, Seconds, nullptr};
	pid_t Child = -1;
	ASSERT_EQ(::posix_spawn(&Child, Program, nullptr, nullptr, Argv, environ), 0);

	// The child sleeps for 60 seconds, so a lock it had inherited would still be in force when
	// Next tries.
	Holder.Release();
	FExclusiveFileLock Next;
	EXPECT_EQ(Next.TryAcquire(LockFile), EFileLockResult::Acquired) << "the started program inherited the lock";
	EndAndReap(Child);
}
