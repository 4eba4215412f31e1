#include "ProcessTestSupport.h"
#include "TestProject.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <linux/sched.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
constexpr DWORD QueryAccess = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ;

// A child that waits to be killed, given the process id Wanted; -errno when the kernel refuses that id
// (taken meanwhile, or choosing an id needs rights this process lacks).
pid_t StartChildWithId(pid_t Wanted)
{
	pid_t Ids[1] = {Wanted};
	clone_args Args{};
	Args.exit_signal = SIGCHLD;
	Args.set_tid = reinterpret_cast<std::uintptr_t>(Ids);
	Args.set_tid_size = 1;
	const long Result = ::syscall(SYS_clone3, &Args, sizeof(Args));
	if (Result == 0)
	{
		for (;;)
		{
			::pause();
		}
	}
	return Result < 0 ? -errno : static_cast<pid_t>(Result);
}

// The kernel's clock of process start times, in its ticks since boot.
std::uint64_t BootTicks()
{
	timespec Now{};
	::clock_gettime(CLOCK_BOOTTIME, &Now);
	const std::uint64_t TicksPerSecond = static_cast<std::uint64_t>(::sysconf(_SC_CLK_TCK));
	return static_cast<std::uint64_t>(Now.tv_sec) * TicksPerSecond +
		static_cast<std::uint64_t>(Now.tv_nsec) * TicksPerSecond / 1000000000u;
}
}

// A handle stays with the process it was opened for: once that process has ended and its id belongs to
// another, the handle neither ends nor names the other.
TEST(ProcessHandlePin, AHandleNeverReachesTheNextProcessOfItsId)
{
	FTestProject Project;
	const auto Companion = StartCompanion(Project.Path("bin"));
	ASSERT_TRUE(Companion);
	const pid_t Pid = Companion->GetPid();
	const HANDLE ToTerminate = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(Pid));
	const HANDLE ToQuery = OpenProcess(QueryAccess, FALSE, static_cast<DWORD>(Pid));
	ASSERT_NE(ToTerminate, nullptr);
	ASSERT_NE(ToQuery, nullptr);
	::kill(Pid, SIGKILL);
	ASSERT_TRUE(Companion->WaitUntilKilled());

	const pid_t Successor = StartChildWithId(Pid);
	if (Successor < 0)
	{
		CloseHandle(ToTerminate);
		CloseHandle(ToQuery);
		GTEST_SKIP() << "cannot start a process under a chosen id: errno " << -Successor << " (needs root)";
	}
	ASSERT_EQ(Successor, Pid);

	WCHAR Path[MAX_PATH] = {};
	DWORD Size = MAX_PATH;
	EXPECT_EQ(QueryFullProcessImageNameW(ToQuery, 0, Path, &Size), FALSE) << "named the next process of the id";
	EXPECT_EQ(TerminateProcess(ToTerminate, 0), FALSE);
	EXPECT_EQ(::waitpid(Successor, nullptr, WNOHANG), 0) << "the next process of the id was ended";
	EXPECT_EQ(CloseHandle(ToTerminate), TRUE);
	EXPECT_EQ(CloseHandle(ToQuery), TRUE);
	::kill(Successor, SIGKILL);
	::waitpid(Successor, nullptr, 0);
}

// Between a snapshot and the open of a process it lists, that process may end and another take its id. The
// open refuses the other, so a stop meant for the listed process never reaches it; without a snapshot that
// lists the id, the id names whatever runs under it.
TEST(ProcessHandlePin, AnIdFromASnapshotOpensOnlyTheProcessTheSnapshotSaw)
{
	FTestProject Project;
	const auto Companion = StartCompanion(Project.Path("bin"));
	ASSERT_TRUE(Companion);
	const pid_t Pid = Companion->GetPid();
	const HANDLE Snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
	ASSERT_NE(FindEntry(ReadSnapshot(Snapshot), Pid), nullptr);
	::kill(Pid, SIGKILL);
	ASSERT_TRUE(Companion->WaitUntilKilled());
	// A successor started within the same tick of the start-time clock would look the same; no real
	// successor comes that soon, since ids are handed out in turn.
	const std::uint64_t Started = BootTicks();
	while (BootTicks() <= Started)
	{
		::usleep(1000);
	}

	const pid_t Successor = StartChildWithId(Pid);
	if (Successor < 0)
	{
		CloseHandle(Snapshot);
		GTEST_SKIP() << "cannot start a process under a chosen id: errno " << -Successor << " (needs root)";
	}
	ASSERT_EQ(Successor, Pid);
	for (const DWORD Access : {PROCESS_TERMINATE, QueryAccess})
	{
		const HANDLE Process = OpenProcess(Access, FALSE, static_cast<DWORD>(Pid));
		EXPECT_EQ(Process, nullptr) << "opened the next process of the id for access " << Access;
		if (Process)
		{
			TerminateProcess(Process, 0);
			CloseHandle(Process);
		}
	}
	EXPECT_EQ(::waitpid(Successor, nullptr, WNOHANG), 0) << "the next process of the id was ended";
	EXPECT_EQ(CloseHandle(Snapshot), TRUE);

	const HANDLE Unlisted = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(Pid));
	EXPECT_NE(Unlisted, nullptr) << "no open snapshot lists the id";
	CloseHandle(Unlisted);
	::kill(Successor, SIGKILL);
	::waitpid(Successor, nullptr, 0);
}
