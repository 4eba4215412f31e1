// Companion control against real processes and, where an X server is set, real windows. The companion is
// the fake companion program copied under the image name a case needs.
//
// Every process of the machine counts, so these tests cannot share the machine with other tests that run
// processes of the companion's image name: CTest gives them all one resource lock (see CMakeLists.txt).
#include "Eventually.h"
#include "NobodyObserver.h"
#include "StartCompanion.h"
#include "SubreaperScope.h"
#include "TestProcesses.h"
#include "TestProject.h"
#include "UObject/FunctionParams.h"
#include "UObject/UObjectGlobals.h"
#include "WindowsCompat.h"
#include "corv_GameInstance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
namespace fs = std::filesystem;

constexpr const char* CompanionImage = "Brannoch-Win64-Shipping.exe";

bool HasDisplay()
{
	return std::getenv("DISPLAY") != nullptr;
}

// Process ids in the order a fresh snapshot lists them.
std::vector<DWORD> SnapshotOrder()
{
	std::vector<DWORD> Ids;
	const HANDLE Snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
	PROCESSENTRY32W Entry{};
	Entry.dwSize = sizeof(Entry);
	for (BOOL bMore = Process32FirstW(Snapshot, &Entry); bMore; bMore = Process32NextW(Snapshot, &Entry))
	{
		Ids.push_back(Entry.th32ProcessID);
	}
	CloseHandle(Snapshot);
	return Ids;
}

// The visible top-level windows whose process is Pid.
std::vector<HWND> VisibleWindowsOf(pid_t Pid)
{
	struct FSearch
	{
		DWORD Pid;
		std::vector<HWND> Found;
	} Search{static_cast<DWORD>(Pid), {}};
	EnumWindows(
		[](HWND Window, LPARAM Param) -> BOOL
		{
			FSearch& Search = *reinterpret_cast<FSearch*>(Param);
			DWORD WindowPid = 0;
			GetWindowThreadProcessId(Window, &WindowPid);
			if (WindowPid == Search.Pid && IsWindowVisible(Window))
			{
				Search.Found.push_back(Window);
			}
			return TRUE;
		},
		reinterpret_cast<LPARAM>(&Search));
	return Search.Found;
}

// The processes whose executable is the given file.
std::vector<pid_t> ProcessesRunning(const fs::path& Executable)
{
	std::vector<pid_t> Pids;
	std::error_code Error;
	for (fs::directory_iterator It("/proc", Error), End; !Error && It != End; It.increment(Error))
	{
		const std::string Name = It->path().filename().string();
		if (Name.find_first_not_of("0123456789") != std::string::npos)
		{
			continue;
		}
		std::error_code LinkError;
		if (fs::read_symlink(It->path() / "exe", LinkError) == Executable && !LinkError)
		{
			Pids.push_back(static_cast<pid_t>(std::stoi(Name)));
		}
	}
	return Pids;
}

// Reaps the children and adopted orphans that have ended, adding their statuses to OutStatuses; true once
// none is left.
bool ReapEndedChildren(std::vector<int>& OutStatuses)
{
	for (;;)
	{
		int Status = 0;
		const pid_t Pid = ::waitpid(-1, &Status, WNOHANG);
		if (Pid > 0)
		{
			OutStatuses.push_back(Status);
		}
		else if (!(Pid < 0 && errno == EINTR))
		{
			return Pid < 0 && errno == ECHILD;
		}
	}
}

// Ends and reaps, when the test ends however it ends, every process that runs the given file.
class FLaunchedProgramsGuard
{
public:
	explicit FLaunchedProgramsGuard(fs::path InExecutable) : Executable(std::move(InExecutable)) {}
	~FLaunchedProgramsGuard()
	{
		for (const pid_t Pid : ProcessesRunning(Executable))
		{
			EndAndReap(Pid);
		}
	}
	FLaunchedProgramsGuard(const FLaunchedProgramsGuard&) = delete;
	FLaunchedProgramsGuard& operator=(const FLaunchedProgramsGuard&) = delete;

private:
	fs::path Executable;
};

// The four functions are called by name through the reflection, as the user interface calls them.
bool CallByName(Ucorv_GameInstance* GameInstance, const char* Name)
{
	UFunction* Function = GameInstance->FindFunction(Name);
	if (!Function)
	{
		ADD_FAILURE() << Name << " is not registered";
		return false;
	}
	FFunctionParams Params(Function);
	GameInstance->ProcessEvent(Function, Params.GetData());
	return Function->GetReturnProperty() && Params.Get<bool>("ReturnValue");
}

class CompanionControl : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ProcessNewlyLoadedUObjects();
		GameInstance = NewObject<Ucorv_GameInstance>();
	}
	void TearDown() override { delete GameInstance; }

	bool Detection() { return CallByName(GameInstance, "G_program_Detection"); }
	bool WindowShown() { return CallByName(GameInstance, "G_program_Window_close"); }
	void Stop() { CallByName(GameInstance, "G_program_Stop"); }
	void Start() { CallByName(GameInstance, "G_program_Start"); }

	// Runs the fake companion as Folder/ImageName (Folder below the project), failing the test when it
	// does not come up.
	std::unique_ptr<FFakeCompanionProcess> RunProgram(const std::string& Folder, const std::string& ImageName,
		const std::string& Window = "none")
	{
		return StartCompanion(Project.Path(Folder), Window, ImageName);
	}

	// A visible window where there is an X server, so that a name test also covers the window search.
	static const char* VisibleWindowIfAny() { return HasDisplay() ? "visible" : "none"; }

	std::string LauncherPath() const { return Project.Path("Saved/project/Wexmoor/Brannoch.exe"); }
	std::string WorkingFolder() const { return Project.Path("Saved/project/Wexmoor"); }

	FTestProject Project;
	Ucorv_GameInstance* GameInstance = nullptr;
};

class CompanionWindows : public CompanionControl
{
protected:
	void SetUp() override
	{
		if (!HasDisplay())
		{
			GTEST_SKIP() << "no X server: DISPLAY is unset (scripts/test starts Xvfb)";
		}
		CompanionControl::SetUp();
	}
};
}

TEST_F(CompanionControl, ProgramsOfOtherNamesAreNoCompanion)
{
	EXPECT_FALSE(Detection()) << "a companion of some other test or program runs";
	EXPECT_FALSE(WindowShown());

	const struct
	{
		const char* Folder;
		const char* ImageName;
	} Cases[] = {
		{"Saved/project/Wexmoor", "Brannoch.exe"},                    // the launcher itself
		{"near/1", "Brannoch-Win64-Shipping"},
		{"near/2", "Brannoch-Win64-Shipping.exe.old"},
		{"near/3", "xBrannoch-Win64-Shipping.exe"},
		{"Brannoch-Win64-Shipping.exe", "Other.exe"},                 // only the file name counts, not its folder
	};
	std::vector<std::unique_ptr<FFakeCompanionProcess>> Programs;
	for (const auto& Case : Cases)
	{
		Programs.push_back(RunProgram(Case.Folder, Case.ImageName, VisibleWindowIfAny()));
		ASSERT_TRUE(Programs.back());
	}
	EXPECT_FALSE(Detection());
	EXPECT_FALSE(WindowShown());
	Stop();
	for (std::size_t Index = 0; Index < Programs.size(); ++Index)
	{
		EXPECT_TRUE(Programs[Index]->IsAlive()) << Cases[Index].ImageName << " was ended";
	}
}

TEST_F(CompanionControl, CompanionIsFoundAndStoppedInAnyLetterCaseAndFolder)
{
	const struct
	{
		const char* Folder;
		const char* ImageName;
	} Cases[] = {
		{"bin", "Brannoch-Win64-Shipping.exe"},
		{"Saved/project/Wexmoor/Brannoch/Binaries/Win64", "brannoch-win64-shipping.exe"},
		{"elsewhere", "BRANNOCH-WIN64-SHIPPING.EXE"},
		{"a b/c", "bRANNOCH-wIN64-sHIPPING.eXE"},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(std::string(Case.Folder) + "/" + Case.ImageName);
		const auto Companion = RunProgram(Case.Folder, Case.ImageName);
		ASSERT_TRUE(Companion);
		EXPECT_TRUE(Detection());
		Stop();
		EXPECT_TRUE(Companion->WaitUntilKilled()) << "the stop did not end it";
		EXPECT_FALSE(Detection()) << "found after it ended";
	}
}

TEST_F(CompanionControl, EachStopEndsOnlyTheFirstCompanionOfTheSnapshot)
{
	auto One = RunProgram("one", CompanionImage);
	auto Two = RunProgram("two", "brannoch-win64-shipping.exe");
	ASSERT_TRUE(One && Two);
	const std::vector<DWORD> Order = SnapshotOrder();
	const auto PositionOf = [&Order](pid_t Pid) { return std::find(Order.begin(), Order.end(), DWORD(Pid)); };
	ASSERT_NE(PositionOf(One->GetPid()), Order.end());
	ASSERT_NE(PositionOf(Two->GetPid()), Order.end());
	if (PositionOf(Two->GetPid()) < PositionOf(One->GetPid()))
	{
		std::swap(One, Two);
	}

	EXPECT_TRUE(Detection());
	Stop();
	EXPECT_TRUE(One->WaitUntilKilled()) << "the first was not ended";
	EXPECT_TRUE(Two->IsAlive()) << "one stop ended the second too";
	EXPECT_TRUE(Detection());
	Stop();
	EXPECT_TRUE(Two->WaitUntilKilled()) << "a second stop did not end the other";
	EXPECT_FALSE(Detection());
}

TEST_F(CompanionWindows, VisibleWindowIsFoundAndLeftOpen)
{
	const auto Companion = RunProgram("Saved/project/Wexmoor/Brannoch/Binaries/Win64", "brannoch-WIN64-Shipping.exe",
		"visible");
	ASSERT_TRUE(Companion);
	EXPECT_TRUE(Detection());
	EXPECT_TRUE(WindowShown());
	EXPECT_TRUE(Companion->IsAlive()) << "looking for the window ended the companion";
	const std::vector<HWND> Windows = VisibleWindowsOf(Companion->GetPid());
	ASSERT_EQ(Windows.size(), 1u) << "the window was closed or hidden";
	EXPECT_EQ(IsWindow(Windows[0]), TRUE);
	EXPECT_TRUE(WindowShown()) << "a second look finds it again";

	Stop();
	EXPECT_TRUE(Companion->WaitUntilKilled());
	EXPECT_FALSE(WindowShown()) << "a window of an ended companion";
}

TEST_F(CompanionWindows, WindowsThatAreNoMainWindowOfTheCompanionDoNotCount)
{
	const struct
	{
		const char* Folder;
		const char* Window;
		const char* Why;
	} Cases[] = {
		{"bin", "invisible", "a window that is never shown"},
		{"bin", "transient", "a shown window that has an owner"},
		{"bin", "none", "no window at all"},
		{"long/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa/"
		 "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
			"visible", "a shown window of a companion whose path is longer than the name buffer"},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.Why);
		const auto Companion = RunProgram(Case.Folder, CompanionImage, Case.Window);
		ASSERT_TRUE(Companion);
		EXPECT_TRUE(Detection());
		EXPECT_FALSE(WindowShown());
		EXPECT_TRUE(Companion->IsAlive());
	}
}

TEST_F(CompanionControl, StartLaunchesTheLauncherInTheWorkingFolderEachTime)
{
	const FSubreaperScope Subreaper;
	fs::create_directories(WorkingFolder());
	fs::copy_file(FFakeCompanionProcess::ProgramPath(), LauncherPath());
	const FLaunchedProgramsGuard Launched(LauncherPath());

	for (std::size_t Launches = 1; Launches <= 2; ++Launches)
	{
		SCOPED_TRACE("launch " + std::to_string(Launches));
		Start();
		ASSERT_TRUE(Eventually([&] { return ProcessesRunning(LauncherPath()).size() == Launches; }))
			<< ProcessesRunning(LauncherPath()).size() << " launcher processes run";
		for (const pid_t Pid : ProcessesRunning(LauncherPath()))
		{
			EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(Pid) + "/cwd"), fs::path(WorkingFolder()));
			EXPECT_TRUE(Eventually([&] { return CommandLineOf(Pid) == std::vector<std::string>{LauncherPath()}; }))
				<< "started with parameters";
		}
	}
	EXPECT_FALSE(Detection()) << "the launcher is no companion";
}

TEST_F(CompanionControl, StartWithoutAStartableLauncherReturnsNormally)
{
	const FSubreaperScope Subreaper;
	const struct
	{
		const char* Why;
		std::function<void()> Arrange;
	} Cases[] = {
		{"nothing installed", [] {}},
		{"the working folder without the launcher", [this] { fs::create_directories(WorkingFolder()); }},
		{"a launcher that is no program", [this] { FTestProject::WriteFile(LauncherPath(), "MZ not really\n"); }},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.Why);
		Case.Arrange();
		Start();
		EXPECT_FALSE(Detection());
		// A failed detached launch leaves its ended process to the reaper of orphans, here this test.
		std::vector<int> Ended;
		EXPECT_TRUE(Eventually([&Ended] { return ReapEndedChildren(Ended); })) << "something was started and runs";
		for (const int Status : Ended)
		{
			EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 127) << "a launch did not fail: " << Status;
		}
	}
}

// A companion that the caller may not signal or inspect: "nobody" looks at a companion of ours. Arranging it
// needs root.
class CompanionOfAnotherUser : public CompanionControl
{
protected:
	void SetUp() override
	{
		FNobodyObserver::FindOrSkip(Nobody);
		if (Nobody)
		{
			CompanionControl::SetUp();
		}
	}

	std::optional<FNobodyObserver> Nobody;
};

// What another user's process executed may not be read, so it is never taken for the companion: not even a
// real one, since nothing the kernel shows of it can tell it from a program that only calls itself so.
TEST_F(CompanionOfAnotherUser, IsNeitherDetectedNorStoppedNorCountedForItsWindow)
{
	const auto Companion = RunProgram("bin", CompanionImage, VisibleWindowIfAny());
	ASSERT_TRUE(Companion);
	if (HasDisplay())
	{
		ASSERT_TRUE(WindowShown()) << "its own user finds the window";
	}

	enum : int
	{
		Detected = 1,
		WindowFound = 2,
		WindowSeen = 4, // the other user reaches the X server and sees the window at all
	};
	int Seen = 0;
	ASSERT_NO_FATAL_FAILURE(Nobody->Run(
		[&]
		{
			int Found = Detection() ? Detected : 0;
			Found |= WindowShown() ? WindowFound : 0;
			Found |= VisibleWindowsOf(Companion->GetPid()).empty() ? 0 : WindowSeen;
			Stop();
			return Found;
		},
		Seen));
	EXPECT_FALSE(Seen & Detected);
	EXPECT_TRUE(Companion->IsAlive()) << "the other user's stop ended it";
	EXPECT_FALSE(Seen & WindowFound);
	if (HasDisplay())
	{
		EXPECT_TRUE(Seen & WindowSeen) << "the other user does not reach the X server, so the window case proves nothing";
	}
}

// A program sets its own command line as it likes: one that only names itself after the companion there is
// no companion, whether its image may be read or not.
TEST_F(CompanionOfAnotherUser, AProgramCalledLikeTheCompanionOnItsCommandLineIsNoCompanion)
{
	const pid_t Impostor = ::fork();
	ASSERT_GE(Impostor, 0);
	if (Impostor == 0)
	{
		// As the shell's "exec -a Brannoch-Win64-Shipping.exe sleep 60".
		char* const Argv[] = {const_cast<char*>(CompanionImage), const_cast<char*>("60"), nullptr};
		::execvp("sleep", Argv);
		::_exit(127);
	}
	ASSERT_TRUE(Eventually(
		[Impostor]
		{
			const std::vector<std::string> CommandLine = CommandLineOf(Impostor);
			return !CommandLine.empty() && CommandLine[0] == CompanionImage;
		}));

	enum : int
	{
		SeenByItsUser = 1,
		SeenByAnother = 2,
	};
	int Seen = Detection() ? SeenByItsUser : 0;
	Stop();
	int SeenAsNobody = 0;
	ASSERT_NO_FATAL_FAILURE(Nobody->Run(
		[&]
		{
			const bool bDetected = Detection();
			Stop();
			return bDetected ? SeenByAnother : 0;
		},
		SeenAsNobody));
	Seen |= SeenAsNobody;
	EXPECT_EQ(Seen, 0);
	EXPECT_EQ(::waitpid(Impostor, nullptr, WNOHANG), 0) << "a stop ended it";
	EndAndReap(Impostor);
}
