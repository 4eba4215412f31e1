#include "ProcessTestSupport.h"
#include "DisplayVariableScope.h"
#include "Eventually.h"
#include "PrivateXServer.h"
#include "TestProject.h"
#include "WindowManagerCheck.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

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
	const FDisplayVariableScope Nowhere(":4095");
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
	EXPECT_EQ(bResult, TRUE);
	EXPECT_EQ(Calls, 0);
	EXPECT_EQ(bIsWindow, FALSE);
	EXPECT_EQ(bVisible, FALSE);
	EXPECT_EQ(Pid, 0u);
}

namespace
{
struct FWindowTree
{
	std::set<HWND> OfProcesses; // every window, at any depth, that one of the processes published as its own
	std::set<HWND> Holding;     // every window below the root that holds one of those
};

// Looks at the whole tree of the server named by DISPLAY, apart from the calls under test.
FWindowTree TreeOf(const std::set<DWORD>& Pids)
{
	FWindowTree Tree;
	Display* Connection = XOpenDisplay(nullptr);
	if (!Connection)
	{
		return Tree;
	}
	const Atom PidAtom = XInternAtom(Connection, "_NET_WM_PID", False);
	std::function<bool(Window)> Walk = [&](Window Parent)
	{
		Window Root = 0;
		Window ParentOfParent = 0;
		Window* Children = nullptr;
		unsigned int Count = 0;
		bool bHolds = false;
		if (!XQueryTree(Connection, Parent, &Root, &ParentOfParent, &Children, &Count))
		{
			return false;
		}
		for (unsigned int Index = 0; Index < Count; ++Index)
		{
			const Window Child = Children[Index];
			Atom Type = 0;
			int Format = 0;
			unsigned long Items = 0;
			unsigned long After = 0;
			unsigned char* Data = nullptr;
			bool bOwn = false;
			if (XGetWindowProperty(Connection, Child, PidAtom, 0, 1, False, XA_CARDINAL, &Type, &Format, &Items, &After,
					&Data) == Success && Data && Items == 1)
			{
				bOwn = Pids.count(static_cast<DWORD>(*reinterpret_cast<unsigned long*>(Data))) != 0;
			}
			if (Data)
			{
				XFree(Data);
			}
			const HWND Handle = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(Child));
			if (bOwn)
			{
				Tree.OfProcesses.insert(Handle);
			}
			if (Walk(Child))
			{
				Tree.Holding.insert(Handle);
			}
			bHolds = bHolds || bOwn || Tree.Holding.count(Handle);
		}
		if (Children)
		{
			XFree(Children);
		}
		return bHolds;
	};
	Walk(DefaultRootWindow(Connection));
	XCloseDisplay(Connection);
	return Tree;
}
}

// The top-level windows are the applications' own, each once, iconic ones included, whether a window
// manager frames them (and announces them) or none runs; never a frame or another window that holds one.
TEST(TopLevelWindows, AreExactlyTheApplicationWindowsWithAndWithoutAManager)
{
	const struct
	{
		const char* Desktop;
		bool bManaged;
		std::vector<const char*> Modes;
		int Visible; // the windows that count as shown
	} Cases[] = {
		{"with a window manager", true, {"visible", "iconic", "invisible", "transient"}, 3},
		{"without a window manager", false, {"visible", "invisible", "transient"}, 2},
	};
	FTestProject Project;
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.Desktop);
		const FPrivateXServer Server(Case.bManaged);
		ASSERT_TRUE(Server.IsUp()) << "no X server of the test's own";
		const FDisplayVariableScope OnServer(Server.GetDisplay());
		std::vector<std::unique_ptr<FFakeCompanionProcess>> Programs;
		std::set<DWORD> Pids;
		for (const char* Mode : Case.Modes)
		{
			Programs.push_back(StartCompanion(Project.Path(Mode), Mode));
			ASSERT_TRUE(Programs.back());
			Pids.insert(static_cast<DWORD>(Programs.back()->GetPid()));
		}
		const FWindowTree Tree = TreeOf(Pids);
		ASSERT_FALSE(Tree.OfProcesses.empty());

		std::vector<HWND> Listed;
		int Visible = 0;
		for (const HWND Window : TopLevelWindows())
		{
			EXPECT_EQ(Tree.Holding.count(Window), 0u) << "a window that holds an application window is listed";
			if (Pids.count(GetWindowThreadProcessId(Window, nullptr)))
			{
				Listed.push_back(Window);
				Visible += IsWindowVisible(Window) ? 1 : 0;
			}
		}
		std::sort(Listed.begin(), Listed.end());
		EXPECT_EQ(Listed, std::vector<HWND>(Tree.OfProcesses.begin(), Tree.OfProcesses.end()));
		EXPECT_EQ(Visible, Case.Visible);
	}
}

// The server goes away in the middle of a walk: the program goes on, the rest of the walk and every later
// call find no window. The loss lasts for the rest of the run, so the case runs in a child process.
TEST(TopLevelWindows, AServerThatGoesAwayReadsAsNoWindowsForTheRestOfTheRun)
{
	enum : int
	{
		NoServer = 1,
		NotWalked = 2,
		WindowsAfterTheLoss = 4,
		WindowAnswersAfterTheLoss = 8,
	};
	const pid_t Child = ::fork();
	ASSERT_GE(Child, 0);
	if (Child == 0)
	{
		FPrivateXServer Server(false);
		if (!Server.IsUp())
		{
			::_exit(NoServer);
		}
		const FDisplayVariableScope OnServer(Server.GetDisplay());
		// Windows that stay when the connection that made them closes.
		Display* Maker = XOpenDisplay(nullptr);
		for (int Index = 0; Index < 3; ++Index)
		{
			XMapWindow(Maker, XCreateSimpleWindow(Maker, DefaultRootWindow(Maker), 0, 0, 10, 10, 0, 0, 0));
		}
		XSetCloseDownMode(Maker, RetainPermanent);
		XCloseDisplay(Maker);

		struct FWalk
		{
			FPrivateXServer* Server;
			int Calls = 0;
			HWND First = nullptr;
			bool bAnswered = false;
		} Walk{&Server};
		const BOOL bAll = EnumWindows(
			[](HWND Window, LPARAM Param) -> BOOL
			{
				FWalk& State = *reinterpret_cast<FWalk*>(Param);
				if (State.Calls++ == 0)
				{
					State.First = Window;
					State.Server->Kill();
				}
				State.bAnswered = State.bAnswered || IsWindowVisible(Window) || GetParent(Window) ||
					GetWindowThreadProcessId(Window, nullptr) || IsWindow(Window);
				return TRUE;
			},
			reinterpret_cast<LPARAM>(&Walk));
		int Result = (bAll == TRUE && Walk.Calls == 1) ? 0 : NotWalked;
		Result |= TopLevelWindows().empty() ? 0 : WindowsAfterTheLoss;
		Result |= (Walk.bAnswered || IsWindow(Walk.First)) ? WindowAnswersAfterTheLoss : 0;
		::_exit(Result);
	}
	int ExitStatus = 0;
	ASSERT_EQ(::waitpid(Child, &ExitStatus, 0), Child);
	ASSERT_TRUE(WIFEXITED(ExitStatus)) << "ended by signal " << (WIFSIGNALED(ExitStatus) ? WTERMSIG(ExitStatus) : 0);
	EXPECT_EQ(WEXITSTATUS(ExitStatus), 0);
}
