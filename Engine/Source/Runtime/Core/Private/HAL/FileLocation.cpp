/*
 * Splits a path into a folder descriptor and a name short enough for the kernel. Both constructors
 * use Reach, which opens leading folders piece by piece while the path is too long; a short path
 * keeps the starting folder.
 */
#include "HAL/FileLocation.h"

#include "HAL/PlatformProcess.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

std::string FFileLocation::Resolve(std::string_view Path)
{
	if (!Path.empty() && Path.front() == '/')
	{
		return std::string(Path);
	}
	return std::string(FPlatformProcess::BaseDir()).append(Path);
}

FFileLocation::FFileLocation(std::string_view Path)
{
	const std::string Full = Resolve(Path);
	Reach(AT_FDCWD, Full);
}

FFileLocation::FFileLocation(int StartFolder, std::string_view Path)
{
	Reach(StartFolder, Path);
}

FFileLocation::~FFileLocation()
{
	if (bOwnsFolder)
	{
		::close(FolderDescriptor);
	}
}

void FFileLocation::Reach(int StartFolder, std::string_view Path)
{
	FolderDescriptor = StartFolder;
	while (Path.size() >= PATH_MAX)
	{
		// Every name is shorter than NAME_MAX, so a piece ending at a "/" always fits.
		const size_t Cut = Path.rfind('/', PATH_MAX - 1);
		if (Cut == std::string_view::npos)
		{
			errno = ENAMETOOLONG;
			return;
		}
		// A cut at 0 means the only usable slash is the leading one, so the piece is the root
		// itself.
		const std::string Piece(Path.substr(0, Cut == 0 ? 1 : Cut));
		const int Next = ::openat(FolderDescriptor, Piece.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
		if (bOwnsFolder)
		{
			// The close must not hide why openat failed.
			const int Error = errno;
			::close(FolderDescriptor);
			errno = Error;
		}
		bOwnsFolder = Next >= 0;
		FolderDescriptor = Next;
		if (Next < 0)
		{
			return;
		}
		Path.remove_prefix(Cut);
		// A leading slash left on the rest would make it absolute, and the folder just opened
		// would be ignored.
		while (!Path.empty() && Path.front() == '/')
		{
			Path.remove_prefix(1);
		}
	}
	Rest = Path.empty() ? std::string(".") : std::string(Path);
	bValid = true;
}
