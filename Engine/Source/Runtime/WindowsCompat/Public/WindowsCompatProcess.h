#pragma once

#include "WindowsCompatTypes.h"

// Process snapshots and process handles over /proc and signals.

constexpr DWORD TH32CS_SNAPPROCESS = 0x00000002;

constexpr DWORD PROCESS_TERMINATE = 0x0001;
constexpr DWORD PROCESS_VM_READ = 0x0010;
constexpr DWORD PROCESS_QUERY_INFORMATION = 0x0400;

struct PROCESSENTRY32W
{
	DWORD dwSize;
	DWORD cntUsage;
	DWORD th32ProcessID;
	ULONG_PTR th32DefaultHeapID;
	DWORD th32ModuleID;
	DWORD cntThreads;
	DWORD th32ParentProcessID;
	LONG pcPriClassBase;
	DWORD dwFlags;
	WCHAR szExeFile[MAX_PATH];
};
static_assert(sizeof(PROCESSENTRY32W) == 568, "the wide process entry must keep its 64-bit Windows size");

// A snapshot of every process at the moment of the call. Only TH32CS_SNAPPROCESS is offered; anything else
// gives INVALID_HANDLE_VALUE. The process id argument is ignored for process snapshots. An entry's szExeFile
// is the file name of what the kernel says the process executed; a process whose executable may not be read
// (one of another user) is listed under its task name in brackets, which matches no executable's file name.
HANDLE CreateToolhelp32Snapshot(DWORD dwFlags, DWORD th32ProcessID);
// The first / next entry of the snapshot. lppe->dwSize must be at least sizeof(PROCESSENTRY32W).
// FALSE past the last entry or for a bad handle or entry.
BOOL Process32FirstW(HANDLE hSnapshot, PROCESSENTRY32W* lppe);
BOOL Process32NextW(HANDLE hSnapshot, PROCESSENTRY32W* lppe);

// A handle to the process with the asked rights, or null where one of them cannot be had: terminating needs
// the right to send the process a signal, querying and reading need access to its executable link. Null also
// for an id that an open snapshot lists when the process under it now is not the one the snapshot saw (that
// one ended and another took its id).
HANDLE OpenProcess(DWORD dwDesiredAccess, BOOL bInheritHandle, DWORD dwProcessId);
// Kills the process at once (SIGKILL); the exit code cannot be chosen here. Needs PROCESS_TERMINATE.
BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode);
// The full path of the process's executable as it was when the handle was opened, UTF-16 and NUL-terminated.
// *lpdwSize holds the buffer's size in characters and receives the path's length without the NUL. Fails when
// the path does not fit or the process has ended. Needs PROCESS_QUERY_INFORMATION.
BOOL QueryFullProcessImageNameW(HANDLE hProcess, DWORD dwFlags, LPWSTR lpExeName, PDWORD lpdwSize);

// Frees a snapshot or process handle; FALSE for anything that is not an open handle.
BOOL CloseHandle(HANDLE hObject);
