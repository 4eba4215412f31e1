#pragma once

#include "Containers/UnrealString.h"
#include "CoreTypes.h"

#include <functional>

struct FPlatformMisc
{
	// Name of the build target, "UnrealGame" until the application hands over its own at static
	// initialisation.
	static void SetUBTTargetName(const TCHAR* InTargetName);
	static const TCHAR* GetUBTTargetName();

	// Total and free bytes of the volume that holds InPath (made full first). Free counts every free byte
	// of the volume, not the caller's quota. On failure false, and both outputs keep what they held.
	static bool GetDiskTotalAndFreeSpace(const FString& InPath, uint64& TotalNumberOfBytes, uint64& NumberOfFreeBytes);

	// Replaces the volume query (it gets the full path) so tests control the answer; an empty function
	// restores the operating system's. Set it while no other thread asks.
	using FDiskSpaceQuery = std::function<bool(const FString& FullPath, uint64& OutTotal, uint64& OutFree)>;
	static void OverrideDiskSpaceQuery(FDiskSpaceQuery Query);
};
