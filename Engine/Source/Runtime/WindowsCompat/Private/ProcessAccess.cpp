#include "ProcessAccess.h"

#include "ProcFs.h"
#include "ProcessSnapshot.h"
#include "Utf16.h"
#include "WindowsCompatProcess.h"

#include <csignal>
#include <poll.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
constexpr DWORD QueryAccess = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ;

// Called through syscall: the C library's declarations of these two are not usable from C++ everywhere.
int OpenProcessFd(DWORD ProcessId)
{
	return static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(ProcessId), 0));
}

int SendSignalThrough(int ProcessFd, int Signal)
{
	return static_cast<int>(::syscall(SYS_pidfd_send_signal, ProcessFd, Signal, nullptr, 0));
}

// A process descriptor until it is handed to the handle that keeps it.
class FProcessFd
{
public:
	explicit FProcessFd(DWORD ProcessId) : Fd(ProcessId == 0 ? -1 : OpenProcessFd(ProcessId))
	{
	}
	~FProcessFd()
	{
		if (Fd >= 0)
		{
			::close(Fd);
		}
	}
	FProcessFd(const FProcessFd&) = delete;
	FProcessFd& operator=(const FProcessFd&) = delete;

	int Get() const { return Fd; }
	int Release()
	{
		const int Released = Fd;
		Fd = -1;
		return Released;
	}

private:
	int Fd;
};

// The executable's path while Process is still the one running under its id: /proc is read by id, and an id
// is only taken by a new process once its last one has ended, so a process that is still running after the
// read is the one the path was read from.
std::string ExecutablePathOf(const FProcessAccess& Process)
{
	std::string Path = FProcFs::ExecutablePath(Process.GetProcessId());
	if (!Process.IsRunning())
	{
		Path.clear();
	}
	return Path;
}

// An open snapshot that lists the id saw one process under it: a process that started at another time is a
// later one that took the id after that process ended, and is not the one the caller found there. The start
// time is of Process when it still runs after the read.
bool IsTheProcessSnapshotsSaw(const FProcessAccess& Process)
{
	const std::optional<std::uint64_t> Seen = FProcessSnapshot::StartTimeSeen(Process.GetProcessId());
	if (!Seen)
	{
		return true;
	}
	const std::optional<FProcFs::FStat> Stat = FProcFs::ReadStat(Process.GetProcessId());
	return Stat && Stat->StartTime == *Seen && Process.IsRunning();
}
}

FProcessAccess::~FProcessAccess()
{
	::close(ProcessFd);
}

bool FProcessAccess::Signal(int Signal) const
{
	return SendSignalThrough(ProcessFd, Signal) == 0;
}

bool FProcessAccess::IsRunning() const
{
	// A process descriptor turns readable when its process ends.
	pollfd Poll{ProcessFd, POLLIN, 0};
	return ::poll(&Poll, 1, 0) == 0;
}

HANDLE OpenProcess(DWORD dwDesiredAccess, BOOL /*bInheritHandle*/, DWORD dwProcessId)
{
	// The descriptor is taken first, so the checks below are about the process it holds.
	FProcessFd ProcessFd(dwProcessId);
	if (ProcessFd.Get() < 0)
	{
		return nullptr;
	}
	auto Process = std::make_unique<FProcessAccess>(dwProcessId, ProcessFd.Release(), dwDesiredAccess);
	if (!IsTheProcessSnapshotsSaw(*Process))
	{
		return nullptr;
	}
	if ((dwDesiredAccess & PROCESS_TERMINATE) && !Process->Signal(0))
	{
		return nullptr;
	}
	if (dwDesiredAccess & QueryAccess)
	{
		// Read once: every query through the handle names the image the process was found running here.
		std::string ImagePath = ExecutablePathOf(*Process);
		if (ImagePath.empty())
		{
			return nullptr;
		}
		Process->SetImagePath(std::move(ImagePath));
	}
	return FCompatHandle::Register(std::move(Process));
}

BOOL TerminateProcess(HANDLE hProcess, UINT /*uExitCode*/)
{
	const FProcessAccess* Process = FCompatHandle::Find<FProcessAccess>(hProcess);
	if (!Process || !Process->HasAccess(PROCESS_TERMINATE))
	{
		return FALSE;
	}
	return Process->Signal(SIGKILL) ? TRUE : FALSE;
}

BOOL QueryFullProcessImageNameW(HANDLE hProcess, DWORD /*dwFlags*/, LPWSTR lpExeName, PDWORD lpdwSize)
{
	const FProcessAccess* Process = FCompatHandle::Find<FProcessAccess>(hProcess);
	if (!Process || !Process->HasAccess(PROCESS_QUERY_INFORMATION) || !lpExeName || !lpdwSize)
	{
		return FALSE;
	}
	if (!Process->IsRunning())
	{
		return FALSE;
	}
	const std::u16string WidePath = Utf8ToUtf16(Process->GetImagePath());
	if (WidePath.size() + 1 > *lpdwSize)
	{
		return FALSE;
	}
	WidePath.copy(lpExeName, WidePath.size());
	lpExeName[WidePath.size()] = u'\0';
	*lpdwSize = static_cast<DWORD>(WidePath.size());
	return TRUE;
}
