#include "ProcessSnapshot.h"

#include "ProcFs.h"
#include "Utf16.h"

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

// The executable's file name, or from the command line where the executable link may not be read, so that a
// process of another user is listed too. Empty for kernel threads, which have neither.
std::string ExeFileNameOf(DWORD ProcessId)
{
	std::string Path = FProcFs::ExecutablePath(ProcessId);
	if (Path.empty())
	{
		Path = FProcFs::FirstCommandWord(ProcessId);
	}
	return FileNameOf(Path);
}

std::optional<PROCESSENTRY32W> MakeEntry(DWORD ProcessId)
{
	const std::string ExeFile = ExeFileNameOf(ProcessId);
	const std::optional<FProcFs::FStat> Stat = FProcFs::ReadStat(ProcessId);
	if (ExeFile.empty() || !Stat)
	{
		return std::nullopt;
	}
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
		if (std::optional<PROCESSENTRY32W> Entry = MakeEntry(ProcessId))
		{
			Entries.push_back(*Entry);
		}
	}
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
