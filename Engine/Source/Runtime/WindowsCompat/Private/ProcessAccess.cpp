#include "ProcessAccess.h"

#include "ProcFs.h"
#include "Utf16.h"
#include "WindowsCompatProcess.h"

#include <csignal>
#include <string>

namespace
{
constexpr DWORD QueryAccess = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ;

bool MaySignal(DWORD ProcessId)
{
	return ProcessId != 0 && ::kill(static_cast<pid_t>(ProcessId), 0) == 0;
}

bool MayReadExecutable(DWORD ProcessId)
{
	return ProcessId != 0 && !FProcFs::ExecutablePath(ProcessId).empty();
}

bool Exists(DWORD ProcessId)
{
	return ProcessId != 0 && FProcFs::ReadStat(ProcessId).has_value();
}
}

HANDLE OpenProcess(DWORD dwDesiredAccess, BOOL /*bInheritHandle*/, DWORD dwProcessId)
{
	if ((dwDesiredAccess & PROCESS_TERMINATE) && !MaySignal(dwProcessId))
	{
		return nullptr;
	}
	if ((dwDesiredAccess & QueryAccess) && !MayReadExecutable(dwProcessId))
	{
		return nullptr;
	}
	if (!Exists(dwProcessId))
	{
		return nullptr;
	}
	return FCompatHandle::Register(std::make_unique<FProcessAccess>(dwProcessId, dwDesiredAccess));
}

BOOL TerminateProcess(HANDLE hProcess, UINT /*uExitCode*/)
{
	const FProcessAccess* Process = FCompatHandle::Find<FProcessAccess>(hProcess);
	if (!Process || !Process->HasAccess(PROCESS_TERMINATE))
	{
		return FALSE;
	}
	return ::kill(static_cast<pid_t>(Process->GetProcessId()), SIGKILL) == 0 ? TRUE : FALSE;
}

BOOL QueryFullProcessImageNameW(HANDLE hProcess, DWORD /*dwFlags*/, LPWSTR lpExeName, PDWORD lpdwSize)
{
	const FProcessAccess* Process = FCompatHandle::Find<FProcessAccess>(hProcess);
	if (!Process || !Process->HasAccess(PROCESS_QUERY_INFORMATION) || !lpExeName || !lpdwSize)
	{
		return FALSE;
	}
	const std::string Path = FProcFs::ExecutablePath(Process->GetProcessId());
	if (Path.empty())
	{
		return FALSE;
	}
	const std::u16string WidePath = Utf8ToUtf16(Path);
	if (WidePath.size() + 1 > *lpdwSize)
	{
		return FALSE;
	}
	WidePath.copy(lpExeName, WidePath.size());
	lpExeName[WidePath.size()] = u'\0';
	*lpdwSize = static_cast<DWORD>(WidePath.size());
	return TRUE;
}
