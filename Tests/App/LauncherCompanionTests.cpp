// The companion options of the staged launcher, on the companion the update installed. The launcher looks
// at every process of the machine, so these tests hold the lock that every test running companion
// processes shares (see CMakeLists.txt).
#include "StagedLauncherTest.h"

#include <cerrno>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <filesystem>

namespace
{
namespace fs = std::filesystem;

bool Contains(const std::string& Text, const std::string& Part)
{
	return Text.find(Part) != std::string::npos;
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
		std::error_code Error;
		for (const auto& Entry : fs::directory_iterator("/proc", Error))
		{
			std::error_code LinkError;
			if (fs::read_symlink(Entry.path() / "exe", LinkError) == Executable && !LinkError)
			{
				const pid_t Pid = static_cast<pid_t>(std::stoi(Entry.path().filename().string()));
				::kill(Pid, SIGKILL);
				while (::waitpid(Pid, nullptr, 0) < 0 && errno == EINTR)
				{
				}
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
}

class FStagedCompanionTest : public FStagedLauncherTest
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
