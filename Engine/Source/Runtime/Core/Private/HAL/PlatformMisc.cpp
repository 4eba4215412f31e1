/*
 * Keeps one process-wide target name, "UnrealGame" until it is set. The getter's pointer leads
 * into that string, so a later set can invalidate it.
 */
#include "HAL/PlatformMisc.h"

#include <string>

namespace
{
std::string& TargetName()
{
	static std::string Name = "UnrealGame";
	return Name;
}
}

void FPlatformMisc::SetUBTTargetName(const TCHAR* InTargetName)
{
	TargetName() = InTargetName;
}

const TCHAR* FPlatformMisc::GetUBTTargetName()
{
	return TargetName().c_str();
}
