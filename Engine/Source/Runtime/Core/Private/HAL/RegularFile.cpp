#include "HAL/RegularFile.h"

#include "HAL/FileLocation.h"

#include <fcntl.h>
#include <unistd.h>

FRegularFile::FRegularFile(const char* Path)
{
	const FFileLocation At(Path);
	const int Opened = At.IsValid() ? ::openat(At.Folder(), At.Name(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC) : -1;
	if (Opened < 0)
	{
		return;
	}
	// Not blocking mattered for the open alone; a regular file is then read as any other.
	const int Flags = ::fcntl(Opened, F_GETFL);
	if (::fstat(Opened, &Status) != 0 || !S_ISREG(Status.st_mode) || Flags < 0 ||
		::fcntl(Opened, F_SETFL, Flags & ~O_NONBLOCK) != 0)
	{
		::close(Opened);
		return;
	}
	FileDescriptor = Opened;
}

FRegularFile::~FRegularFile()
{
	if (FileDescriptor >= 0)
	{
		::close(FileDescriptor);
	}
}
