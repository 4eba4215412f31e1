#include "Eventually.h"
#include "FakeCompanionProcess.h"
#include "HAL/PlatformProcess.h"
#include "ProcessTestSupport.h"
#include "SubreaperScope.h"
#include "TestProcesses.h"
#include "TestProject.h"

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

bool IsClosedOnExec(int Fd)
{
	const int Flags = ::fcntl(Fd, F_GETFD);
	return Flags >= 0 && (Flags & FD_CLOEXEC);
}

// The descriptors opened since Before that a started program would inherit.
std::vector<std::string> InheritableSince(const std::map<int, std::string>& Before)
{
	std::vector<std::string> Inheritable;
	for (const auto& [Fd, Target] : DescriptorsOf(::getpid()))
	{
		if (!Before.count(Fd) && !IsClosedOnExec(Fd) && fs::exists("/proc/self/fd/" + std::to_string(Fd)))
		{
			Inheritable.push_back(std::to_string(Fd) + " -> " + Target);
		}
	}
	return Inheritable;
}

// A descriptor of the caller's that nobody marked close-on-exec, as a library may leave one.
class FInheritableDescriptors
{
public:
	FInheritableDescriptors() : File(::open("/dev/null", O_RDONLY))
	{
		if (::socketpair(AF_UNIX, SOCK_STREAM, 0, Sockets) != 0)
		{
			Sockets[0] = Sockets[1] = -1;
		}
	}
	~FInheritableDescriptors()
	{
		for (const int Fd : {File, Sockets[0], Sockets[1]})
		{
			if (Fd >= 0)
			{
				::close(Fd);
			}
		}
	}
	FInheritableDescriptors(const FInheritableDescriptors&) = delete;
	FInheritableDescriptors& operator=(const FInheritableDescriptors&) = delete;

	bool IsOpen() const { return File >= 0 && Sockets[0] >= 0; }

private:
	int File;
	int Sockets[2];
};
}

// The started program gets the standard descriptors and nothing else of its starter's: a detached one holds
// them on /dev/null, one that is not shares its starter's.
TEST(DescriptorInheritance, LaunchedProgramHoldsOnlyTheStandardDescriptors)
{
	FTestProject Project;
	fs::create_directories(Project.Path("tools"));
	fs::copy_file(FFakeCompanionProcess::ProgramPath(), Project.Path("tools/Companion"));
	const FInheritableDescriptors Leaky;
	ASSERT_TRUE(Leaky.IsOpen());
	for (const bool bDetached : {true, false})
	{
		SCOPED_TRACE(bDetached ? "detached" : "attached");
		const FSubreaperScope Subreaper;
		uint32 Pid = 0;
		const FProcHandle Handle = FPlatformProcess::CreateProc(TEXT("../../../corvessa/tools/Companion"),
			TEXT("--window none"), bDetached, false, false, &Pid, 0, nullptr, nullptr);
		ASSERT_TRUE(Handle.IsValid());
		std::map<int, std::string> Standard = {{0, "/dev/null"}, {1, "/dev/null"}, {2, "/dev/null"}};
		if (!bDetached)
		{
			Standard = DescriptorsOf(::getpid());
			Standard.erase(Standard.upper_bound(STDERR_FILENO), Standard.end());
		}
		const auto Started = [&] { return CommandLineOf(static_cast<pid_t>(Pid)).size() == 3; };
		const auto Held = [&] { return DescriptorsOf(static_cast<pid_t>(Pid)); };
		EXPECT_TRUE(Eventually([&] { return Started() && Held() == Standard; }))
			<< Held().size() << " descriptors held, standard input on " << Held()[0];
		EndAndReap(static_cast<pid_t>(Pid));
	}
}

// A caller that runs with its standard descriptors closed: the launch's own status pipe then takes their
// numbers, and still tells the launch's outcome while the detached program gets /dev/null on all three.
TEST(DescriptorInheritance, DetachedProgramOfACallerWithoutStandardStreamsGetsDevNull)
{
	FTestProject Project;
	fs::create_directories(Project.Path("tools"));
	fs::copy_file(FFakeCompanionProcess::ProgramPath(), Project.Path("tools/Companion"));
	const FSubreaperScope Subreaper;
	int Saved[3];
	for (int Fd = 0; Fd < 3; ++Fd)
	{
		Saved[Fd] = ::fcntl(Fd, F_DUPFD_CLOEXEC, 3);
		ASSERT_GE(Saved[Fd], 0);
	}
	for (int Fd = 0; Fd < 3; ++Fd)
	{
		::close(Fd);
	}
	uint32 Pid = 0;
	const FProcHandle Handle = FPlatformProcess::CreateProc(TEXT("../../../corvessa/tools/Companion"),
		TEXT("--window none"), true, false, false, &Pid, 0, nullptr, nullptr);
	const FProcHandle Failed = FPlatformProcess::CreateProc(TEXT("../../../corvessa/tools/missing"),
		TEXT(""), true, false, false, nullptr, 0, nullptr, nullptr);
	for (int Fd = 0; Fd < 3; ++Fd)
	{
		::dup2(Saved[Fd], Fd);
		::close(Saved[Fd]);
	}
	ASSERT_TRUE(Handle.IsValid());
	EXPECT_FALSE(Failed.IsValid()) << "the failed exec is still reported";
	const std::map<int, std::string> Standard = {{0, "/dev/null"}, {1, "/dev/null"}, {2, "/dev/null"}};
	const auto Started = [&] { return CommandLineOf(static_cast<pid_t>(Pid)).size() == 3; };
	const auto Held = [&] { return DescriptorsOf(static_cast<pid_t>(Pid)); };
	EXPECT_TRUE(Eventually([&] { return Started() && Held() == Standard; }))
		<< Held().size() << " descriptors held, standard output on " << Held()[1];
	EndAndReap(static_cast<pid_t>(Pid));
}

// What the layer holds open while a call runs or a handle lives, no program it starts meanwhile inherits.
TEST(DescriptorInheritance, DescriptorsOfTheLayerAreClosedOnExec)
{
	FTestProject Project;
	// With a window where there is an X server, so that a window walk has a window to visit.
	const bool bWindows = std::getenv("DISPLAY") != nullptr;
	const auto Companion = StartCompanion(Project.Path("bin"), bWindows ? "visible" : "none");
	ASSERT_TRUE(Companion);
	const DWORD Pid = static_cast<DWORD>(Companion->GetPid());
	const std::map<int, std::string> Before = DescriptorsOf(::getpid());

	for (const DWORD Access : {PROCESS_TERMINATE, PROCESS_QUERY_INFORMATION | PROCESS_VM_READ})
	{
		const HANDLE Process = OpenProcess(Access, FALSE, Pid);
		ASSERT_NE(Process, nullptr);
		EXPECT_EQ(InheritableSince(Before), std::vector<std::string>{}) << "a process handle of access " << Access;
		CloseHandle(Process);
	}
	const HANDLE Snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
	EXPECT_EQ(InheritableSince(Before), std::vector<std::string>{}) << "a process snapshot";
	CloseHandle(Snapshot);

	if (!bWindows)
	{
		return;
	}
	struct FWalk
	{
		const std::map<int, std::string>* Before;
		std::vector<std::string> Inheritable;
		bool bVisited = false;
	} Walk{&Before, {}};
	EnumWindows(
		[](HWND, LPARAM Param) -> BOOL
		{
			FWalk& State = *reinterpret_cast<FWalk*>(Param);
			State.Inheritable = InheritableSince(*State.Before);
			State.bVisited = true;
			return FALSE;
		},
		reinterpret_cast<LPARAM>(&Walk));
	ASSERT_TRUE(Walk.bVisited);
	EXPECT_EQ(Walk.Inheritable, std::vector<std::string>{}) << "the connection of a window walk";
}
