#pragma once

#include "WindowsCompatTypes.h"

#include <optional>
#include <string>
#include <vector>

// What /proc tells about processes. Every read may fail because the process ended meanwhile.
class FProcFs
{
public:
	struct FStat
	{
		DWORD ParentProcessId = 0;
		DWORD ThreadCount = 0;
	};

	// The ids of all processes (not of their further threads), ascending.
	static std::vector<DWORD> ListProcessIds();
	// The path the process's executable was started from, also after that file was deleted or replaced; empty
	// when it may not be read (a process of another user), when there is none (a kernel thread) or when the
	// process has ended.
	static std::string ExecutablePath(DWORD ProcessId);
	// The first word of the command line (up to its first NUL); empty for kernel threads.
	static std::string FirstCommandWord(DWORD ProcessId);
	static std::optional<FStat> ReadStat(DWORD ProcessId);
};
