#include "HAL/PlatformFile.h"

#include "HAL/DirectoryReader.h"
#include "Misc/Paths.h"

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Empties and removes the folder Name inside ParentDescriptor, working through descriptors so that a link
// met on the way is removed itself and never followed out of the tree.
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
}

bool IPlatformFile::DeleteFile(const TCHAR* Filename)
{
	const FString Full = FPaths::ConvertRelativePathToFull(Filename);
	struct stat Info;
	return ::lstat(*Full, &Info) == 0 && !S_ISDIR(Info.st_mode) && ::unlink(*Full) == 0;
}

bool IPlatformFile::DeleteDirectoryRecursively(const TCHAR* Directory)
{
	const std::string Full = WithoutClosingSlash(FPaths::ConvertRelativePathToFull(Directory).ToStdString());
	struct stat Info;
	if (::lstat(Full.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode))
	{
		DeleteTreeAt(AT_FDCWD, Full.c_str());
	}
	return ::stat(Full.c_str(), &Info) != 0 || !S_ISDIR(Info.st_mode);
}

bool IPlatformFile::FileExists(const TCHAR* Filename)
{
	struct stat Info;
	return ::stat(*FPaths::ConvertRelativePathToFull(Filename), &Info) == 0 && S_ISREG(Info.st_mode);
}

bool IPlatformFile::MoveFile(const TCHAR* To, const TCHAR* From)
{
	return ::rename(*FPaths::ConvertRelativePathToFull(From), *FPaths::ConvertRelativePathToFull(To)) == 0;
}

bool IPlatformFile::FlushFileSystem(const TCHAR* Path)
{
	std::string Full = FPaths::ConvertRelativePathToFull(Path).ToStdString();
	int Descriptor = -1;
	while (Descriptor < 0 && !Full.empty())
	{
		Descriptor = ::open(Full.c_str(), O_RDONLY | O_CLOEXEC);
		const size_t Slash = Full.find_last_of('/', Full.size() > 1 ? Full.size() - 2 : 0);
		Full = Descriptor < 0 && Slash != std::string::npos ? Full.substr(0, Slash + 1) : std::string();
	}
	if (Descriptor < 0)
	{
		return false;
	}
	const bool bSynced = ::syncfs(Descriptor) == 0;
	::close(Descriptor);
	return bSynced;
}
