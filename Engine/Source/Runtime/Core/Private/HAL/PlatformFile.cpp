#include "HAL/PlatformFile.h"

#include "HAL/DirectoryReader.h"
#include "HAL/FileLocation.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Empties and removes the folder Name inside ParentDescriptor, working through descriptors so that a link
// met on the way is removed itself and never followed out of the tree. Goes on past an entry that cannot
// be deleted; the caller judges by what is left.
void DeleteTreeAt(int ParentDescriptor, const char* Name)
{
	{
		FDirectoryReader Reader(ParentDescriptor, Name);
		FDirectoryReader::FEntry Entry;
		while (Reader.Next(Entry))
		{
			if (Entry.Kind == FDirectoryReader::EKind::Directory)
			{
				DeleteTreeAt(Reader.Descriptor(), Entry.Name);
			}
			else
			{
				::unlinkat(Reader.Descriptor(), Entry.Name, 0);
			}
		}
	}
	::unlinkat(ParentDescriptor, Name, AT_REMOVEDIR);
}

std::string WithoutClosingSlash(std::string Path)
{
	while (Path.size() > 1 && Path.back() == '/')
	{
		Path.pop_back();
	}
	return Path;
}

bool IsNothingAt(const FFileLocation& At)
{
	struct stat Info;
	if (At.IsValid() && ::fstatat(At.Folder(), At.Name(), &Info, AT_SYMLINK_NOFOLLOW) == 0)
	{
		return false;
	}
	return errno == ENOENT || errno == ENOTDIR;
}
}

bool IPlatformFile::FileExists(const TCHAR* Filename)
{
	const FFileLocation At(Filename);
	struct stat Info;
	return At.IsValid() && ::fstatat(At.Folder(), At.Name(), &Info, 0) == 0 && S_ISREG(Info.st_mode);
}

bool IPlatformFile::DeleteFile(const TCHAR* Filename)
{
	const FFileLocation At(Filename);
	struct stat Info;
	return At.IsValid() && ::fstatat(At.Folder(), At.Name(), &Info, AT_SYMLINK_NOFOLLOW) == 0 &&
		!S_ISDIR(Info.st_mode) && ::unlinkat(At.Folder(), At.Name(), 0) == 0;
}

bool IPlatformFile::MoveFile(const TCHAR* To, const TCHAR* From)
{
	const FFileLocation FromAt(From);
	const FFileLocation ToAt(To);
	return FromAt.IsValid() && ToAt.IsValid() &&
		::renameat(FromAt.Folder(), FromAt.Name(), ToAt.Folder(), ToAt.Name()) == 0;
}

bool IPlatformFile::DeleteDirectoryRecursively(const TCHAR* Directory)
{
	const FFileLocation At(WithoutClosingSlash(FFileLocation::Resolve(Directory)));
	struct stat Info;
	if (At.IsValid() && ::fstatat(At.Folder(), At.Name(), &Info, AT_SYMLINK_NOFOLLOW) == 0)
	{
		if (!S_ISDIR(Info.st_mode))
		{
			return false;
		}
		DeleteTreeAt(At.Folder(), At.Name());
	}
	return IsNothingAt(At);
}

bool IPlatformFile::FlushFileSystem(const TCHAR* Path)
{
	std::string Current = WithoutClosingSlash(FFileLocation::Resolve(Path));
	for (;;)
	{
		const FFileLocation At(Current);
		const int Folder = At.IsValid() ? ::openat(At.Folder(), At.Name(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
		if (Folder >= 0)
		{
			const bool bFlushed = ::syncfs(Folder) == 0;
			::close(Folder);
			return bFlushed;
		}
		// A file, or a path not made yet: its folder is on the same file system.
		const size_t Slash = Current.find_last_of('/');
		if ((errno != ENOENT && errno != ENOTDIR) || Slash == std::string::npos || Current == "/")
		{
			return false;
		}
		Current.erase(Slash == 0 ? 1 : Slash);
	}
}
