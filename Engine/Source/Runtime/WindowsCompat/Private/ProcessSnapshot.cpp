#include "ProcessSnapshot.h"

#include "ProcFs.h"
#include "Utf16.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>

namespace
{
// Windows' priority base of the normal priority class.
constexpr LONG NormalPriorityBase = 8;

std::string FileNameOf(const std::string& Path)
{
	const std::size_t Slash = Path.find_last_of('/');
	return Slash == std::string::npos ? Path : Path.substr(Slash + 1);
}

// The snapshots that are open, oldest first.
struct FOpenSnapshots
{
	std::mutex Mutex;
	std::vector<const FProcessSnapshot*> Snapshots;
};

FOpenSnapshots& OpenSnapshots()
{
	static FOpenSnapshots Instance;
	return Instance;
}

// The executable's file name. A process whose executable link may not be read (one of another user) is
// listed under the kernel's name of its task in brackets, as Windows lists a process without an image: the
// command line, which any program sets as it likes, never names the image, and a bracketed name matches no
// image's file name. Empty for kernel threads and ended processes, which have no image.
std::string ExeFileNameOf(DWORD ProcessId, const FProcFs::FStat& Stat)
{
	bool bDenied = false;
	const std::string Path = FProcFs::ExecutablePath(ProcessId, bDenied);
	if (bDenied)
	{
		return "[" + Stat.CommandName + "]";
	}
	return FileNameOf(Path);
}

// The start time is read before the image, so that an id taken over between the two reads pairs the later
// process's image with the earlier one's start time, which no process opened by that id has.
std::optional<PROCESSENTRY32W> MakeEntry(DWORD ProcessId, std::uint64_t& OutStartTime)
{
	const std::optional<FProcFs::FStat> Stat = FProcFs::ReadStat(ProcessId);
	if (!Stat)
	{
		return std::nullopt;
	}
	const std::string ExeFile = ExeFileNameOf(ProcessId, *Stat);
	if (ExeFile.empty())
	{
		return std::nullopt;
	}
	OutStartTime = Stat->StartTime;
	PROCESSENTRY32W Entry{};
	Entry.dwSize = sizeof(PROCESSENTRY32W);
	Entry.th32ProcessID = ProcessId;
	Entry.cntThreads = Stat->ThreadCount;
	Entry.th32ParentProcessID = Stat->ParentProcessId;
	Entry.pcPriClassBase = NormalPriorityBase;
	CopyTruncatedWithNul(Utf8ToUtf16(ExeFile), Entry.szExeFile, MAX_PATH);
	return Entry;
}

bool CanFill(const PROCESSENTRY32W* Entry)
{
	return Entry && Entry->dwSize >= sizeof(PROCESSENTRY32W);
}
}

FProcessSnapshot::FProcessSnapshot() : FCompatHandle(StaticKind)
{
	for (const DWORD ProcessId : FProcFs::ListProcessIds())
	{
		std::uint64_t StartTime = 0;
		if (std::optional<PROCESSENTRY32W> Entry = MakeEntry(ProcessId, StartTime))
		{
			Entries.push_back(*Entry);
			StartTimes.emplace(ProcessId, StartTime);
		}
	}
	FOpenSnapshots& Open = OpenSnapshots();
	std::lock_guard Lock(Open.Mutex);
	Open.Snapshots.push_back(this);
}

FProcessSnapshot::~FProcessSnapshot()
{
	FOpenSnapshots& Open = OpenSnapshots();
	std::lock_guard Lock(Open.Mutex);
	Open.Snapshots.erase(std::find(Open.Snapshots.begin(), Open.Snapshots.end(), this));
}

std::optional<std::uint64_t> FProcessSnapshot::StartTimeSeen(DWORD ProcessId)
{
	FOpenSnapshots& Open = OpenSnapshots();
	std::lock_guard Lock(Open.Mutex);
	for (auto It = Open.Snapshots.rbegin(); It != Open.Snapshots.rend(); ++It)
	{
		const auto Found = (*It)->StartTimes.find(ProcessId);
		if (Found != (*It)->StartTimes.end())
		{
			return Found->second;
		}
	}
	return std::nullopt;
}

bool FProcessSnapshot::ReadFirst(PROCESSENTRY32W& Entry)
{
	NextIndex = 0;
	return ReadNext(Entry);
}

bool FProcessSnapshot::ReadNext(PROCESSENTRY32W& Entry)
{
	if (NextIndex >= Entries.size())
	{
		return false;
	}
	const DWORD CallerSize = Entry.dwSize;
	Entry = Entries[NextIndex++];
	Entry.dwSize = CallerSize;
	return true;
}

HANDLE CreateToolhelp32Snapshot(DWORD dwFlags, DWORD /*th32ProcessID*/)
{
	if (dwFlags != TH32CS_SNAPPROCESS)
	{
		return INVALID_HANDLE_VALUE;
	}
	return FCompatHandle::Register(std::make_unique<FProcessSnapshot>());
}

BOOL Process32FirstW(HANDLE hSnapshot, PROCESSENTRY32W* lppe)
{
	FProcessSnapshot* Snapshot = FCompatHandle::Find<FProcessSnapshot>(hSnapshot);
	return (Snapshot && CanFill(lppe) && Snapshot->ReadFirst(*lppe)) ? TRUE : FALSE;
}

BOOL Process32NextW(HANDLE hSnapshot, PROCESSENTRY32W* lppe)
{
	FProcessSnapshot* Snapshot = FCompatHandle::Find<FProcessSnapshot>(hSnapshot);
	return (Snapshot && CanFill(lppe) && Snapshot->ReadNext(*lppe)) ? TRUE : FALSE;
}
