/*
 * Holds the base directory, which is the running executable's folder until it is overridden, and
 * keeps a closing slash on it.
 */
#include "HAL/PlatformProcess.h"

#include <climits>
#include <mutex>
#include <string>
#include <unistd.h>

namespace
{
std::string ExecutableDir()
{
	char Buffer[PATH_MAX];
	const ssize_t Length = ::readlink("/proc/self/exe", Buffer, sizeof(Buffer) - 1);
	if (Length <= 0)
	{
		return "/";
	}
	// readlink writes no terminator, so Length bounds the text; "/opt/bin/app" then yields
	// "/opt/bin/".
	std::string Path(Buffer, static_cast<size_t>(Length));
	return Path.substr(0, Path.find_last_of('/') + 1);
}

std::string& BaseDirStorage()
{
	static std::string Dir = ExecutableDir();
	return Dir;
}
}

const TCHAR* FPlatformProcess::BaseDir()
{
	return BaseDirStorage().c_str();
}

void FPlatformProcess::OverrideBaseDir(const FString& NewBaseDir)
{
	std::string Dir = NewBaseDir.ToStdString();
	// An empty override becomes "/".
	if (Dir.empty() || Dir.back() != '/')
	{
		Dir += '/';
	}
	BaseDirStorage() = Dir;
}
