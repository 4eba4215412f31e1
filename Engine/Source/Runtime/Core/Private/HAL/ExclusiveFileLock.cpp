/*
 * Holds an flock on a file, which it creates with its folders if need be, for as long as the
 * descriptor stays open. Closing the descriptor is what gives the lock up.
 */
#include "HAL/ExclusiveFileLock.h"

#include "HAL/FileLocation.h"
#include "HAL/FileSystemInternal.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

FExclusiveFileLock::~FExclusiveFileLock()
{
	Release();
}

EFileLockResult FExclusiveFileLock::TryAcquire(const FString& Filename)
{
	// An earlier lock goes first, so a failed attempt leaves this object holding nothing.
	Release();
	const std::string Path = FFileLocation::Resolve(Filename.View());
	if (!CorvFileSystem::MakeDirectoryTree(FString(Path.substr(0, Path.find_last_of('/') + 1))))
	{
		return EFileLockResult::Failed;
	}
	const FFileLocation At(Path);
	const int Descriptor = At.IsValid() ? ::openat(At.Folder(), At.Name(), O_RDWR | O_CREAT | O_CLOEXEC, 0666) : -1;
	if (Descriptor < 0)
	{
		return EFileLockResult::Failed;
	}
	// An flock belongs to the open file, so the kernel drops it with the last descriptor: at exit or kill.
	int Locked;
	do
	{
		// LOCK_NB makes a lock held elsewhere return at once with EWOULDBLOCK instead of waiting.
		Locked = ::flock(Descriptor, LOCK_EX | LOCK_NB);
	} while (Locked != 0 && errno == EINTR);
	if (Locked != 0)
	{
		// Read before the close below, which may change errno.
		const bool bHeld = errno == EWOULDBLOCK;
		::close(Descriptor);
		return bHeld ? EFileLockResult::HeldElsewhere : EFileLockResult::Failed;
	}
	FileDescriptor = Descriptor;
	return EFileLockResult::Acquired;
}

void FExclusiveFileLock::Release()
{
	if (FileDescriptor >= 0)
	{
		::close(FileDescriptor);
		FileDescriptor = -1;
	}
}
