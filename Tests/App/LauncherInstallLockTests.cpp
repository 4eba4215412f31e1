// Two launchers on one install: only one updates at a time, and the lock goes with its holder, also when
// the holder is killed.
#include "StagedLauncherTest.h"

#include "Eventually.h"
#include "KillableProcess.h"
#include "PathScript.h"

namespace
{
using corv::tools::PathScript;
}

TEST_F(FStagedLauncherTest, SecondLauncherExitsWhileAnUpdateRunsAndTheLockGoesWithAKilledHolder)
{
	// The first launcher's update waits for the necessary-asset list, with the program phase behind it.
	const std::string Held = BucketPath("json/DownLoadInfos.json");
	Server.Script(Held, PathScript::DelayedFile(std::chrono::minutes(5)));
	FKillableProcess First(Executable(), {EndpointOption(Server.Port())});
	ASSERT_TRUE(First.IsStarted());
	ASSERT_TRUE(Eventually([&] { return Server.RequestCount(Held) == 1; })) << "the first launcher never got that far";

	const size_t RequestsBefore = Server.RequestedPaths().size();
	const FLauncherRun Second = Run();
	EXPECT_EQ(Second.ExitStatus, 75) << Second.Out << Second.Err;
	EXPECT_EQ(Second.Out, "Another launcher is updating this install; try again when it has finished.\n");
	EXPECT_EQ(Server.RequestedPaths().size(), RequestsBefore) << "the second launcher asked for nothing";

	// Looking at the companion takes no lock.
	const FLauncherRun Status = Run({"-status"});
	EXPECT_EQ(Status.ExitStatus, 0) << Status.Out << Status.Err;
	EXPECT_EQ(Status.Out.rfind("Brannoch: ", 0), 0u) << Status.Out;

	// Killed, the holder can release nothing itself: the system does, and the next launcher updates.
	First.Kill();
	Server.ClearScripts();
	const FLauncherRun Third = Run();
	ASSERT_EQ(Third.ExitStatus, 0) << Third.Out << Third.Err;
	for (const auto& [Installed, FromBucket] : ExpectedInstall())
	{
		EXPECT_EQ(FTestProject::ReadFile(ProjectFile(Installed)), FTestProject::ReadFile(BucketFile(FromBucket)))
			<< Installed << " differs from " << FromBucket;
	}
	EXPECT_FALSE(FTestProject::Exists(ProjectFile("Saved/corvessa.update")));
}

// Cut-off writes leave their temporaries in the launcher's temporary folder; the update that holds the lock
// empties it and touches nothing else, however alike a user's file is named.
TEST_F(FStagedLauncherTest, UpdateUnderTheLockClearsWhatCutOffWritesLeft)
{
	const std::vector<std::string> Leftovers = {"Saved/corvessa.tmp/0123456789abcdef.tmp",
		"Saved/corvessa.tmp/fedcba9876543210.tmp", "Saved/corvessa.tmp/stale/00000000000000ff.tmp"};
	const std::vector<std::string> LookAlikes = {"Saved/.corv-0123456789abcdef.tmp", "Saved/corvessa.tmp.bak/x.tmp"};
	for (const std::string& File : Leftovers)
	{
		FTestProject::WriteFile(ProjectFile(File), "half a file");
	}
	for (const std::string& File : LookAlikes)
	{
		FTestProject::WriteFile(ProjectFile(File), "the user's own");
	}
	const FLauncherRun Status = Run({"-status"});
	ASSERT_EQ(Status.ExitStatus, 0) << Status.Out << Status.Err;
	for (const std::string& Leftover : Leftovers)
	{
		EXPECT_TRUE(FTestProject::Exists(ProjectFile(Leftover))) << Leftover << ": no lock, no clearing";
	}

	const FLauncherRun Update = Run();
	ASSERT_EQ(Update.ExitStatus, 0) << Update.Out << Update.Err;
	EXPECT_EQ(FTestProject::Names(ProjectFile("Saved/corvessa.tmp")), std::vector<std::string>{});
	for (const std::string& File : LookAlikes)
	{
		EXPECT_EQ(FTestProject::ReadFile(ProjectFile(File)), "the user's own") << File;
	}
}
