#pragma once

#include "Containers/UnrealString.h"

struct FPlatformProcess
{
	// The executable's folder, absolute, ending in "/": the base of every relative path. Tests point it at
	// a temporary tree with OverrideBaseDir.
	static const TCHAR* BaseDir();
	static void OverrideBaseDir(const FString& NewBaseDir);
};
