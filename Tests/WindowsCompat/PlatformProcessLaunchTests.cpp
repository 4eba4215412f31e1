/*
 * Starts programs through CreateProc, detached and attached, and checks the child from outside:
 * its command line, working folder and session. It also checks that launches which cannot work
 * give an invalid handle and a zero process id. The fixture lays out a project with the companion
 * program and a work folder for each test. After a successful launch the test polls until the new
 * command line shows, and ends the child last.
 */
#include "FakeCompanionProcess.h"
#include "HAL/PlatformProcess.h"
#include "SubreaperScope.h"
#include "TestProcesses.h"
#include "TestProject.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// The launch returns once the program's image replaces the child; its command line shows a moment later.
std::vector<std::string> CommandLineOnceRunning(uint32 Pid, const std::string& Executable)
{
	const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	std::vector<std::string> Words = CommandLineOf(static_cast<pid_t>(Pid));
	// The first word must be the executable's path, since until then the list may be empty or
	// still show the starter's words. After ten seconds the last words read are returned, so the
	// caller's comparison fails and prints them.
	while ((Words.empty() || Words[0] != Executable) && std::chrono::steady_clock::now() < Deadline)
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
		Words = CommandLineOf(static_cast<pid_t>(Pid));
	}
	return Words;
}

// The parameter is the detached flag given to CreateProc.
class PlatformProcessLaunch : public ::testing::TestWithParam<bool>
{
protected:
	void SetUp() override
	{
		fs::create_directories(Project.Path("tools"));
		fs::create_directories(Project.Path("work"));
		fs::copy_file(FFakeCompanionProcess::ProgramPath(), Project.Path("tools/Companion"));
	}

	FTestProject Project;
};
}

TEST_P(PlatformProcessLaunch, StartsTheProgramInItsWorkingFolderWithItsParameters)
{
	const bool bDetached = GetParam();
	const FSubreaperScope Subreaper;
	uint32 Pid = 0;
	// Both paths are relative to the executable's folder, <tmp>/corvessa/Binaries/Linux/.
	const FProcHandle Handle = FPlatformProcess::CreateProc(TEXT("../../../corvessa/tools/Companion"),
		TEXT(" --window\tnone  --title \"a  b\"c \"\""), bDetached, false, false, &Pid, 0,
		TEXT("../../../corvessa/work"), nullptr);
	ASSERT_TRUE(Handle.IsValid());
	ASSERT_NE(Pid, 0u);

	const std::string Executable = Project.Path("tools/Companion");
	// Blanks and tabs outside quotes separate words, and a run of them counts once. A quoted part
	// joins the text that touches it, so "a  b"c becomes a  bc with both spaces kept, and "" gives
	// an empty last word.
	const std::vector<std::string> Expected{Executable, "--window", "none", "--title", "a  bc", ""};
	EXPECT_EQ(CommandLineOnceRunning(Pid, Executable), Expected);
	EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(Pid) + "/cwd"), fs::path(Project.Path("work")));
	// A detached program runs in a session of its own, one that is not stays in the caller's.
	EXPECT_EQ(::getsid(static_cast<pid_t>(Pid)) != ::getsid(0), bDetached);
	EndAndReap(static_cast<pid_t>(Pid));
}

TEST_P(PlatformProcessLaunch, FailsWithAnInvalidHandleForWhatCannotBeStarted)
{
	const bool bDetached = GetParam();
	FTestProject::WriteFile(Project.Path("tools/notes.txt"), "not a program\n");
	FTestProject::WriteFile(Project.Path("tools/garbage"), "neither a program nor a script\n");
	// With all owner permissions set, only the content can make this launch fail: exec refuses it
	// with ENOEXEC, where a fallback to a shell would have run it as a script.
	fs::permissions(Project.Path("tools/garbage"), fs::perms::owner_all);
	const struct
	{
		const char* Url;
		const char* WorkingDirectory;
		const char* Why;
	} Cases[] = {
		{"../../../corvessa/tools/Missing", "", "a missing file"},
		{"../../../corvessa/tools/notes.txt", "", "a file that may not be executed"},
		{"../../../corvessa/tools", "", "a folder"},
		{"../../../corvessa/tools/garbage", "", "an executable file that is no program (there is no shell)"},
		{"../../../corvessa/tools/Companion", "../../../corvessa/missing", "a working folder that is missing"},
		{"Companion", "", "a relative name that is not looked up on a search path"},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.Why);
		// The non-zero start value shows that a failed launch writes zero and does not just leave
		// the id alone.
		uint32 Pid = 1234;
		const FProcHandle Handle = FPlatformProcess::CreateProc(Case.Url, TEXT("--window none"), bDetached, false,
			false, &Pid, 0, Case.WorkingDirectory, nullptr);
		EXPECT_FALSE(Handle.IsValid());
		EXPECT_EQ(Pid, 0u);
	}
	if (!bDetached)
	{
		// With no children left waitpid gives -1; 0 would mean one still runs, and a positive id
		// one that had ended unreaped.
		EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1) << "every failed child has been reaped";
	}
}

INSTANTIATE_TEST_SUITE_P(DetachedOrNot, PlatformProcessLaunch, ::testing::Bool(),
	[](const ::testing::TestParamInfo<bool>& Info) { return Info.param ? "Detached" : "Attached"; });
