#pragma once

#include "Containers/UnrealString.h"
#include "HAL/ProcHandle.h"

struct FPlatformProcess
{
	// The executable's folder, absolute, ending in "/": the base of every relative path. Tests point it at
	// a temporary tree with OverrideBaseDir.
	static const TCHAR* BaseDir();
	static void OverrideBaseDir(const FString& NewBaseDir);

	// Starts an executable without a shell. Parms is split on white space, double quotes grouping words.
	// A relative URL or working folder is taken from the executable's folder; no working folder keeps the
	// caller's. A detached process is no child of the caller and never needs reaping, and has /dev/null for
	// its standard input, output and error; one that is not detached stays the caller's child, to be reaped
	// by it, and shares the caller's standard streams. The hidden flags have no meaning here, the
	// priority stays as it is and no pipes are connected. A file that is missing, not executable or not a
	// program, or a working folder that cannot be entered, fails: the handle is invalid and *OutProcessID 0.
	static FProcHandle CreateProc(const TCHAR* URL, const TCHAR* Parms, bool bLaunchDetached, bool bLaunchHidden,
		bool bLaunchReallyHidden, uint32* OutProcessID, int32 PriorityModifier, const TCHAR* OptionalWorkingDirectory,
		void* PipeWriteChild, void* PipeReadChild = nullptr);
};
