#pragma once

#include "Containers/UnrealString.h"

enum class EFileLockResult : uint8
{
	Acquired,
	HeldElsewhere, // another holder has it
	Failed,        // the lock file could not be opened
};

// An exclusive lock on a file, held by this object until it is released or destroyed. The system releases
// it when the holding process ends in any way, a kill included, so a crash never leaves it stuck; the file
// itself may stay on disk. The descriptor is not inherited by started programs. (On Windows this would be
// a file opened without sharing, or a named mutex.)
class FExclusiveFileLock
{
public:
	FExclusiveFileLock() = default;
	~FExclusiveFileLock();
	FExclusiveFileLock(const FExclusiveFileLock&) = delete;
	FExclusiveFileLock& operator=(const FExclusiveFileLock&) = delete;

	// Opens the file (creating it and its folders when missing) and takes the lock without waiting. A second
	// object, in this process or another, gets HeldElsewhere until the holder lets go.
	EFileLockResult TryAcquire(const FString& Filename);

	void Release();

	bool IsHeld() const { return FileDescriptor >= 0; }

private:
	int FileDescriptor = -1;
};
