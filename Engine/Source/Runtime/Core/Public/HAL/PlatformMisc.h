#pragma once

#include "CoreTypes.h"

struct FPlatformMisc
{
	// Name of the build target, "UnrealGame" until the application hands over its own at static
	// initialisation.
	static void SetUBTTargetName(const TCHAR* InTargetName);
	static const TCHAR* GetUBTTargetName();
};
