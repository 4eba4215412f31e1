#include "ProcessTestSupport.h"
#include "Eventually.h"
#include "TestProject.h"
#include "WindowManagerCheck.h"

#include <cstdlib>
#include <optional>

namespace
{
std::vector<HWND> TopLevelWindows()
{
	std::vector<HWND> Windows;
	EnumWindows(
		[](HWND Window, LPARAM Param) -> BOOL
		{
			reinterpret_cast<std::vector<HWND>*>(Param)->push_back(Window);
			return TRUE;
		},
		reinterpret_cast<LPARAM>(&Windows));
	return Windows;
}

std::vector<HWND> WindowsOfProcess(pid_t Pid)
{
	std::vector<HWND> Owned;
	for (const HWND Window : TopLevelWindows())
	{
		DWORD WindowPid = 0;
		GetWindowThreadProcessId(Window, &WindowPid);
		if (WindowPid == static_cast<DWORD>(Pid))
		{
			Owned.push_back(Window);
		}
	}
	return Owned;
}

class WindowTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		if (!std::getenv("DISPLAY"))
		{
			GTEST_SKIP() << "no X server: DISPLAY is unset (scripts/test starts Xvfb)";
		}
	}

	FTestProject Project;
};

struct FWindowCase
{
	const char* Mode;
	int VisibleParentless; // what counts as the program's main window
	int VisibleOwned;
	int Invisible;
};

class WindowKinds : public WindowTest, public ::testing::WithParamInterface<FWindowCase>
{
};
}

TEST_P(WindowKinds, AreSeenAsTheProgramMadeThem)
{
	const FWindowCase& Case = GetParam();
	if (std::string(Case.Mode) == "iconic" && !HasWindowManager())
	{
		GTEST_SKIP() << "no window manager runs on this display (scripts/test starts one)";
	}
	const auto Companion = StartCompanion(Project.Path("bin"), Case.Mode);
	ASSERT_TRUE(Companion);
	const std::vector<HWND> Windows = WindowsOfProcess(Companion->GetPid());
	int VisibleParentless = 0;
	int VisibleOwned = 0;
	int Invisible = 0;
	for (const HWND Window : Windows)
	{
		EXPECT_EQ(IsWindow(Window), TRUE);
		const HWND Parent = GetParent(Window);
		if (Parent)
		{
			EXPECT_NE(std::find(Windows.begin(), Windows.end(), Parent), Windows.end()) << "owned by its own window";
		}
		if (!IsWindowVisible(Window))
		{
			++Invisible;
		}
		else
		{
			++(Parent ? VisibleOwned : VisibleParentless);
		}
	}
	EXPECT_EQ(VisibleParentless, Case.VisibleParentless);
	EXPECT_EQ(VisibleOwned, Case.VisibleOwned);
	EXPECT_EQ(Invisible, Case.Invisible);
}

INSTANTIATE_TEST_SUITE_P(FakeCompanion, WindowKinds,
	::testing::Values(FWindowCase{"visible", 1, 0, 0}, FWindowCase{"iconic", 1, 0, 0}, FWindowCase{"invisible", 0, 0, 1},
		FWindowCase{"transient", 0, 1, 1}, FWindowCase{"none", 0, 0, 0}),
	[](const ::testing::TestParamInfo<FWindowCase>& Info) { return std::string(Info.param.Mode); });

TEST_F(WindowTest, ProcessIdOfAWindowIsAlsoReturned)
{
	const auto Companion = StartCompanion(Project.Path("bin"), "visible");
	ASSERT_TRUE(Companion);
	const std::vector<HWND> Windows = WindowsOfProcess(Companion->GetPid());
	ASSERT_EQ(Windows.size(), 1u);
	EXPECT_EQ(GetWindowThreadProcessId(Windows[0], nullptr), static_cast<DWORD>(Companion->GetPid()));
}

// The X server may give a gone window's id to a new window of another client at once, so what a gone window
// reads as is shown with an id no window has.
TEST_F(WindowTest, AWindowThatDoesNotExistReadsAsGone)
{
	const HWND Gone = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x1FFFFFFF));
	for (const HWND Window : {Gone, static_cast<HWND>(nullptr)})
	{
		EXPECT_EQ(IsWindow(Window), FALSE);
		EXPECT_EQ(IsWindowVisible(Window), FALSE);
		EXPECT_EQ(GetParent(Window), nullptr);
		DWORD Pid = 1234;
		EXPECT_EQ(GetWindowThreadProcessId(Window, &Pid), 0u);
		EXPECT_EQ(Pid, 0u);
	}
}

TEST_F(WindowTest, AWindowEndsWithItsProcess)
{
	const auto Companion = StartCompanion(Project.Path("bin"), "visible");
	ASSERT_TRUE(Companion);
	const std::vector<HWND> Windows = WindowsOfProcess(Companion->GetPid());
	ASSERT_EQ(Windows.size(), 1u);
	::kill(Companion->GetPid(), SIGKILL);
	ASSERT_TRUE(Companion->WaitUntilKilled());
	EXPECT_TRUE(Eventually([&] { return IsWindow(Windows[0]) == FALSE; }));
}

// Windows come and go while a walk runs; one that is gone must read as gone, not end the program, and the
// walk goes on.
TEST_F(WindowTest, AWindowThatVanishesDuringTheWalkDoesNotEndIt)
{
	const auto Companion = StartCompanion(Project.Path("bin"), "visible");
	ASSERT_TRUE(Companion);
	struct FWalk
	{
		FFakeCompanionProcess* Companion;
		bool bVanished = false;
		bool bGoneSeen = false;
	} Walk{Companion.get()};
	const BOOL bResult = EnumWindows(
		[](HWND Window, LPARAM Param) -> BOOL
		{
			FWalk& State = *reinterpret_cast<FWalk*>(Param);
			if (!State.bVanished && GetWindowThreadProcessId(Window, nullptr) == static_cast<DWORD>(State.Companion->GetPid()))
			{
				State.bVanished = true;
				::kill(State.Companion->GetPid(), SIGKILL);
				State.Companion->WaitUntilKilled();
				State.bGoneSeen = Eventually([&] { return IsWindow(Window) == FALSE; });
				// Each of these asks the server about the gone window.
				IsWindowVisible(Window);
				GetParent(Window);
				GetWindowThreadProcessId(Window, nullptr);
			}
			return TRUE;
		},
		reinterpret_cast<LPARAM>(&Walk));
	EXPECT_EQ(bResult, TRUE);
	ASSERT_TRUE(Walk.bVanished);
	EXPECT_TRUE(Walk.bGoneSeen);
}

TEST_F(WindowTest, FalseFromTheCallbackEndsTheWalk)
{
	const auto First = StartCompanion(Project.Path("a"), "visible");
	const auto Second = StartCompanion(Project.Path("b"), "visible");
	ASSERT_TRUE(First && Second);
	int Calls = 0;
	const BOOL bResult = EnumWindows(
		[](HWND, LPARAM Param) -> BOOL
		{
			++*reinterpret_cast<int*>(Param);
			return FALSE;
		},
		reinterpret_cast<LPARAM>(&Calls));
	EXPECT_EQ(bResult, FALSE);
	EXPECT_EQ(Calls, 1);
	EXPECT_GE(TopLevelWindows().size(), 2u);
}

// Runs without an X server too: it points DISPLAY at a display that does not exist.
TEST(WindowsWithoutServer, NoWindowExists)
{
	const char* Saved = std::getenv("DISPLAY");
	const std::optional<std::string> Previous = Saved ? std::optional<std::string>(Saved) : std::nullopt;
	::setenv("DISPLAY", ":4095", 1);
	int Calls = 0;
	const BOOL bResult = EnumWindows(
		[](HWND, LPARAM Param) -> BOOL
		{
			++*reinterpret_cast<int*>(Param);
			return TRUE;
		},
		reinterpret_cast<LPARAM>(&Calls));
	const HWND Some = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x200001));
	const BOOL bIsWindow = IsWindow(Some);
	const BOOL bVisible = IsWindowVisible(Some);
	DWORD Pid = 1234;
	GetWindowThreadProcessId(Some, &Pid);
	if (Previous)
	{
		::setenv("DISPLAY", Previous->c_str(), 1);
	}
	else
	{
		::unsetenv("DISPLAY");
	}
	EXPECT_EQ(bResult, TRUE);
	EXPECT_EQ(Calls, 0);
	EXPECT_EQ(bIsWindow, FALSE);
	EXPECT_EQ(bVisible, FALSE);
	EXPECT_EQ(Pid, 0u);
}
