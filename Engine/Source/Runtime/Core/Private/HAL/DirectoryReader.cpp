/*
 * Wraps a directory stream: the constructor opens it, Next steps through it and the destructor
 * closes it. When opening fails Stream stays null, and Next then reports an empty listing.
 */
#include "HAL/DirectoryReader.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FDirectoryReader::FDirectoryReader(int ParentDescriptor, const char* Name, bool bFollowLink)
{
	const int Descriptor =
		::openat(ParentDescriptor, Name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | (bFollowLink ? 0 : O_NOFOLLOW));
	if (Descriptor >= 0)
	{
		Stream = ::fdopendir(Descriptor);
		// A stream takes over the descriptor and closes it with itself; without one it must be
		// closed here.
		if (!Stream)
		{
			::close(Descriptor);
		}
	}
}

FDirectoryReader::~FDirectoryReader()
{
	if (Stream)
	{
		::closedir(Stream);
	}
}

int FDirectoryReader::Descriptor() const
{
	return ::dirfd(Stream);
}

bool FDirectoryReader::Next(FEntry& OutEntry)
{
	if (!Stream)
	{
		return false;
	}
	while (const dirent* Entry = ::readdir(Stream))
	{
		const char* Name = Entry->d_name;
		if (Name[0] == '.' && (Name[1] == '\0' || (Name[1] == '.' && Name[2] == '\0')))
		{
			continue;
		}
		unsigned char Type = Entry->d_type;
		// Some file systems leave the type out of the entry, so only then is a stat needed.
		// DT_FIFO stands in for the remaining kinds, which are all reported as Other.
		if (Type == DT_UNKNOWN)
		{
			struct stat Info;
			if (::fstatat(Descriptor(), Name, &Info, AT_SYMLINK_NOFOLLOW) != 0)
			{
				continue; // removed while listing
			}
			Type = S_ISREG(Info.st_mode) ? DT_REG : S_ISDIR(Info.st_mode) ? DT_DIR : S_ISLNK(Info.st_mode) ? DT_LNK : DT_FIFO;
		}
		OutEntry.Name = Name;
		OutEntry.Kind = Type == DT_REG ? EKind::File
			: Type == DT_DIR		   ? EKind::Directory
			: Type == DT_LNK		   ? EKind::Link
									   : EKind::Other;
		return true;
	}
	return false;
}
