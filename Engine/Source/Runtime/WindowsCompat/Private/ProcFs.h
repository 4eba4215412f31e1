#pragma once

#include "WindowsCompatTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What /proc tells about processes. Every read may fail because the process ended meanwhile.
class FProcFs
{
public:
	struct FStat
	{
		std::string CommandName; // the kernel's name of the task, its executable's file name cut to 15 bytes
		DWORD ParentProcessId = 0;
		DWORD ThreadCount = 0;
		std::uint64_t StartTime = 0; // clock ticks after boot; with the id it tells a process from a later one
	};

	// The ids of all processes (not of their further threads), ascending.
	static std::vector<DWORD> ListProcessIds();
	// The path the process's executable was started from, also after that file was deleted or replaced; empty
	// when it may not be read (a process of another user), when there is none (a kernel thread) or when the
	// process has ended. bOutDenied tells the first case from the others.
	static std::string ExecutablePath(DWORD ProcessId, bool& bOutDenied);
	static std::string ExecutablePath(DWORD ProcessId);
	static std::optional<FStat> ReadStat(DWORD ProcessId);
};
