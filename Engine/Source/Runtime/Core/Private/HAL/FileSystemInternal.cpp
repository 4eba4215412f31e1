#include "HAL/FileSystemInternal.h"

#include "HAL/TemporaryFileName.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace CorvFileSystem
{
bool MakeDirectoryTree(const FString& Directory)
{
	std::string Path = Directory.ToStdString();
	while (Path.size() > 1 && Path.back() == '/')
	{
		Path.pop_back();
	}
	if (Path.empty())
	{
		return false;
	}
	struct stat Info;
	if (::stat(Path.c_str(), &Info) == 0)
	{
		return S_ISDIR(Info.st_mode);
	}
	const size_t Slash = Path.find_last_of('/');
	if (Slash != std::string::npos && Slash > 0 && !MakeDirectoryTree(FString(Path.substr(0, Slash))))
	{
		return false;
	}
	return ::mkdir(Path.c_str(), 0777) == 0 || errno == EEXIST;
}

bool WriteAll(int FileDescriptor, const void* Data, size_t Size)
{
	const char* Cursor = static_cast<const char*>(Data);
	while (Size > 0)
	{
		const ssize_t Written = ::write(FileDescriptor, Cursor, Size);
		if (Written < 0)
		{
			if (errno == EINTR)
			{
				continue;
			}
			return false;
		}
		Cursor += Written;
		Size -= static_cast<size_t>(Written);
	}
	return true;
}

namespace
{
// Flushes a folder's entries (a rename in it) to the disk.
bool SyncDirectory(const std::string& Directory)
{
	const int FileDescriptor = ::open(Directory.empty() ? "/" : Directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (FileDescriptor < 0)
	{
		return false;
	}
	const bool bSynced = ::fsync(FileDescriptor) == 0;
	::close(FileDescriptor);
	return bSynced;
}
}

int OpenTemporaryFor(const FString& Target, std::string& OutTemporary)
{
	const std::string TargetPath = Target.ToStdString();
	const size_t Slash = TargetPath.find_last_of('/');
	if (TargetPath.empty() || TargetPath.back() == '/' ||
		(Slash != std::string::npos && Slash > 0 && !MakeDirectoryTree(FString(TargetPath.substr(0, Slash)))))
	{
		return -1;
	}
	// A read-only target (no write bit, also for root) is not replaced: the rename would ignore its mode.
	struct stat Existing;
	if (::stat(TargetPath.c_str(), &Existing) == 0 &&
		(S_ISDIR(Existing.st_mode) || (Existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0))
	{
		return -1;
	}
	// The temporary's name follows from the target's, so one that an interrupted write left goes first.
	OutTemporary = FTemporaryFileName::For(Target).ToStdString();
	::unlink(OutTemporary.c_str());
	return ::open(OutTemporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

bool FinishTemporary(
	int FileDescriptor, const std::string& Temporary, const FString& Target, bool bWritten, bool bDurable)
{
	bWritten = bWritten && (!bDurable || ::fsync(FileDescriptor) == 0);
	const bool bClosed = ::close(FileDescriptor) == 0;
	if (!bWritten || !bClosed || ::rename(Temporary.c_str(), *Target) != 0)
	{
		::unlink(Temporary.c_str());
		return false;
	}
	if (!bDurable)
	{
		return true;
	}
	const std::string TargetPath = Target.ToStdString();
	const size_t Slash = TargetPath.find_last_of('/');
	return SyncDirectory(TargetPath.substr(0, Slash == std::string::npos ? 0 : Slash));
}

bool WriteFileAtomically(const FString& Target, const std::function<bool(int FileDescriptor)>& Writer, bool bDurable)
{
	std::string Temporary;
	const int FileDescriptor = OpenTemporaryFor(Target, Temporary);
	if (FileDescriptor < 0)
	{
		return false;
	}
	return FinishTemporary(FileDescriptor, Temporary, Target, Writer(FileDescriptor), bDurable);
}
}
