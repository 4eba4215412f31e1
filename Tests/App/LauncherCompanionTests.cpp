// The companion options of the staged launcher, on the companion the update installed. The launcher looks
// at every process of the machine, so these tests hold the lock that every test running companion
// processes shares (see CMakeLists.txt).
#include "Eventually.h"
#include "KillableProcess.h"
#include "PathScript.h"
#include "ReinstallTest.h"
#include "StartCompanion.h"
#include "TestProcesses.h"
#include "WindowManagerCheck.h"

#include <cerrno>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <vector>

namespace
{
namespace fs = std::filesystem;

bool Contains(const std::string& Text, const std::string& Part)
{
	return Text.find(Part) != std::string::npos;
}

// The processes that run the executable at that path, also after the file was deleted or replaced.
std::vector<pid_t> ProcessesRunning(const fs::path& Executable)
{
	std::vector<pid_t> Pids;
	const fs::path Deleted = Executable.string() + " (deleted)";
	std::error_code Error;
	for (const auto& Entry : fs::directory_iterator("/proc", Error))
	{
		std::error_code LinkError;
		const fs::path Image = fs::read_symlink(Entry.path() / "exe", LinkError);
		if (!LinkError && (Image == Executable || Image == Deleted))
		{
			Pids.push_back(static_cast<pid_t>(std::stoi(Entry.path().filename().string())));
		}
	}
	return Pids;
}

// Makes this test process the reaper of the detached companion, and ends and reaps whatever of it is left
// when the test ends.
class FCompanionCleanup
{
public:
	explicit FCompanionCleanup(fs::path InExecutable) : Executable(std::move(InExecutable))
	{
		::prctl(PR_SET_CHILD_SUBREAPER, 1);
	}
	~FCompanionCleanup()
	{
		for (const pid_t Pid : ProcessesRunning(Executable))
		{
			::kill(Pid, SIGKILL);
			while (::waitpid(Pid, nullptr, 0) < 0 && errno == EINTR)
			{
			}
		}
		// Companions stopped by the launcher were adopted here; they have ended and wait to be reaped.
		while (::waitpid(-1, nullptr, WNOHANG) > 0)
		{
		}
		::prctl(PR_SET_CHILD_SUBREAPER, 0);
	}
	FCompanionCleanup(const FCompanionCleanup&) = delete;
	FCompanionCleanup& operator=(const FCompanionCleanup&) = delete;

private:
	fs::path Executable;
};

// What -status says of a companion that runs, by whether a window of it is shown where there are windows.
std::string RunningStatusLine(bool bWindowShown)
{
	return std::getenv("DISPLAY") && bWindowShown ? "Brannoch: running, window shown\n"
												  : "Brannoch: running, no window shown\n";
}
}

class FStagedCompanionTest : public FReinstallTest
{
};

TEST_F(FStagedCompanionTest, LaunchStatusAndStopWorkOnTheInstalledCompanion)
{
	const FCompanionCleanup Cleanup(ProjectFile("Saved/project/Wexmoor/Brannoch-Win64-Shipping.exe"));

	const FLauncherRun Launch = Run({"-launch"});
	ASSERT_EQ(Launch.ExitStatus, 0) << Launch.Out << Launch.Err;
	EXPECT_TRUE(Contains(Launch.Out, "Update finished.")) << Launch.Out;
	EXPECT_TRUE(Contains(Launch.Out, "Brannoch is running.")) << Launch.Out;

	const FLauncherRun Again = Run({"-noupdate", "-launch"});
	EXPECT_EQ(Again.ExitStatus, 0);
	EXPECT_TRUE(Contains(Again.Out, "Brannoch is already running.")) << Again.Out;

	const FLauncherRun Status = Run({"-status"});
	EXPECT_EQ(Status.ExitStatus, 0);
	EXPECT_TRUE(Contains(Status.Out, "Brannoch: running")) << Status.Out;

	const FLauncherRun Stop = Run({"-stop", "-status"});
	EXPECT_EQ(Stop.ExitStatus, 0) << Stop.Out << Stop.Err;
	EXPECT_TRUE(Contains(Stop.Out, "Brannoch stopped.\nBrannoch: not running")) << Stop.Out;
}

TEST_F(FStagedCompanionTest, LaunchAfterAFailedUpdateStartsNothing)
{
	const FCompanionCleanup Cleanup(ProjectFile("Saved/project/Wexmoor/Brannoch-Win64-Shipping.exe"));
	Server.Script(BucketPath("asset/Common/Fonts/Body.fnt"), corv::tools::PathScript::Reply(500));

	const FLauncherRun Launch = Run({"-launch"});
	EXPECT_EQ(Launch.ExitStatus, 1) << Launch.Out << Launch.Err;
	EXPECT_TRUE(Contains(Launch.Out, "Brannoch is not started")) << Launch.Out;
	EXPECT_TRUE(Contains(Run({"-status"}).Out, "Brannoch: not running"));
}

// The companion started by -launch outlives the launcher on its own: it runs in a session of its own, not as
// the launcher's child, and holds no file or connection of the launcher's (the log file, the connection to
// the bucket), only the standard descriptors the launcher file set and its own X connection.
TEST_F(FStagedCompanionTest, LaunchedCompanionIsDetachedAndHoldsNothingOfTheLaunchers)
{
	const fs::path Companion = ProjectFile("Saved/project/Wexmoor/Brannoch-Win64-Shipping.exe");
	const FCompanionCleanup Cleanup(Companion);
	const FLauncherRun Launch = Run({"-launch"});
	ASSERT_EQ(Launch.ExitStatus, 0) << Launch.Out << Launch.Err;
	const std::vector<pid_t> Pids = ProcessesRunning(Companion);
	ASSERT_EQ(Pids.size(), 1u);

	EXPECT_NE(::getsid(Pids[0]), ::getsid(0)) << "started in the launcher's session, as its child";
	std::map<int, std::string> Expected = {{0, "/dev/null"}, {1, "/dev/null"}, {2, "/dev/null"}};
	std::map<int, std::string> Held = DescriptorsOf(Pids[0]);
	if (std::getenv("DISPLAY"))
	{
		Expected[3] = "socket";
		if (Held.count(3) && Held[3].rfind("socket:", 0) == 0)
		{
			Held[3] = "socket";
		}
	}
	EXPECT_EQ(Held, Expected);
}

// Many companion launchers just exec the program, which then holds whatever streams it was given. Started
// detached, the companion gets none of the launcher's: a pipe on the launcher's output reaches its end when
// the launcher ends, while the companion runs on.
TEST_F(FStagedCompanionTest, LaunchWithItsOutputOnAPipeEndsWhileTheCompanionRuns)
{
	FTestProject::WriteFile(BucketFile(BucketPath("program/Wexmoor/Brannoch.exe")),
		"#!/bin/sh\n"
		"companion=\"$(dirname \"$0\")/Brannoch-Win64-Shipping.exe\"\n"
		"chmod +x \"$companion\" && exec \"$companion\"\n");
	const fs::path Companion = ProjectFile("Saved/project/Wexmoor/Brannoch-Win64-Shipping.exe");
	const FCompanionCleanup Cleanup(Companion);

	bool bStreamsEnded = false;
	const FLauncherRun Launch =
		RunProcessUntilExit(Executable(), {EndpointOption(Server.Port()), "-launch"}, bStreamsEnded);
	ASSERT_EQ(Launch.ExitStatus, 0) << Launch.Out << Launch.Err;
	const std::string LastLine = "Brannoch is running.\n";
	EXPECT_EQ(Launch.Out.substr(Launch.Out.size() - std::min(Launch.Out.size(), LastLine.size())), LastLine)
		<< Launch.Out;
	EXPECT_TRUE(bStreamsEnded) << "the started companion holds the launcher's output";
	const std::vector<pid_t> Pids = ProcessesRunning(Companion);
	ASSERT_EQ(Pids.size(), 1u) << "the companion runs on";
	const std::map<int, std::string> Standard = {{0, "/dev/null"}, {1, "/dev/null"}, {2, "/dev/null"}};
	std::map<int, std::string> Held = DescriptorsOf(Pids[0]);
	Held.erase(Held.upper_bound(STDERR_FILENO), Held.end());
	EXPECT_EQ(Held, Standard);
}

// As a user has it: a window manager frames the companion's window, and the user may minimise it. Its
// window counts as shown either way.
TEST_F(FStagedCompanionTest, StatusTellsOfTheCompanionsWindowOnTheDesktop)
{
	if (!std::getenv("DISPLAY"))
	{
		GTEST_SKIP() << "no X server: DISPLAY is unset (scripts/test starts Xvfb)";
	}
	const struct
	{
		const char* Window;
		bool bShown;
	} Cases[] = {{"visible", true}, {"iconic", true}, {"invisible", false}, {"transient", false}};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.Window);
		if (std::string(Case.Window) == "iconic" && !HasWindowManager())
		{
			continue; // only a managed desktop minimises; scripts/test provides one
		}
		const auto Companion = StartCompanion(ProjectFile("elsewhere"), Case.Window);
		ASSERT_TRUE(Companion);
		const FLauncherRun Status = Run({"-status"});
		EXPECT_EQ(Status.ExitStatus, 0);
		EXPECT_EQ(Status.Out, RunningStatusLine(Case.bShown));
	}
}

// A reinstall deletes the install root while the companion may run; the companion is still the companion.
TEST_F(FStagedCompanionTest, CompanionWhoseInstallWasDeletedIsSeenAndStopped)
{
	const fs::path Companion = ProjectFile("Saved/project/Wexmoor/Brannoch-Win64-Shipping.exe");
	const FCompanionCleanup Cleanup(Companion);
	const FLauncherRun Launch = Run({"-launch"});
	ASSERT_EQ(Launch.ExitStatus, 0) << Launch.Out << Launch.Err;
	fs::remove_all(ProjectFile("Saved/project"));

	const FLauncherRun Status = Run({"-status"});
	EXPECT_EQ(Status.Out, RunningStatusLine(true));
	const FLauncherRun Stop = Run({"-stop", "-status"});
	EXPECT_EQ(Stop.ExitStatus, 0) << Stop.Out << Stop.Err;
	EXPECT_EQ(Stop.Out, "Brannoch stopped.\nBrannoch: not running\n");
	EXPECT_EQ(ProcessesRunning(Companion), std::vector<pid_t>{});
}

// An update under a running companion would copy a database it may be writing and delete the install under
// it: the launcher refuses and leaves the install as it is.
TEST_F(FStagedCompanionTest, UpdateWhileTheCompanionRunsIsRefusedAndChangesNothing)
{
	const FCompanionCleanup Cleanup(ProjectFile("Saved/project/Wexmoor/Brannoch-Win64-Shipping.exe"));
	InstallVersionOne();
	WriteUserDatabase({{"UserData.db", "the user's own records\n"}, {"Harbour.sav", "harbour at dusk\n"}});
	const FLauncherRun Launch = Run({"-noupdate", "-launch"});
	ASSERT_EQ(Launch.ExitStatus, 0) << Launch.Out << Launch.Err;
	OfferVersionTwo();

	const FLauncherRun Update = Run();
	EXPECT_EQ(Update.ExitStatus, 69) << Update.Out << Update.Err;
	EXPECT_EQ(Update.Out, "Brannoch is running; close it before updating.\n");
	EXPECT_EQ(Described(ChangedSinceStart("Saved/project/")), "");
}

// Starting the companion in the middle of another launcher's update would start it on a half install.
TEST_F(FStagedCompanionTest, LaunchWithoutUpdateWhileAnotherLauncherUpdatesExitsAndStartsNothing)
{
	const fs::path Companion = ProjectFile("Saved/project/Wexmoor/Brannoch-Win64-Shipping.exe");
	const FCompanionCleanup Cleanup(Companion);
	// The first launcher's update waits for the necessary-asset list, with the program phase behind it.
	const std::string Held = BucketPath("json/DownLoadInfos.json");
	Server.Script(Held, corv::tools::PathScript::DelayedFile(std::chrono::minutes(5)));
	FKillableProcess First(Executable(), {EndpointOption(Server.Port())});
	ASSERT_TRUE(First.IsStarted());
	ASSERT_TRUE(Eventually([&] { return Server.RequestCount(Held) == 1; })) << "the first launcher never got that far";

	const FLauncherRun Launch = Run({"-noupdate", "-launch"});
	EXPECT_EQ(Launch.ExitStatus, 75) << Launch.Out << Launch.Err;
	EXPECT_EQ(Launch.Out, "Another launcher is updating this install; try again when it has finished.\n");
	EXPECT_EQ(ProcessesRunning(Companion), std::vector<pid_t>{});
	First.Kill();
	Server.ClearScripts();
}
