#include "HAL/FileSystemInternal.h"

#include "HAL/FileLocation.h"
#include "HAL/TemporaryFileName.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace CorvFileSystem
{
namespace
{
// One open folder, closed by the destructor.
class FFolderDescriptor
{
public:
	explicit FFolderDescriptor(int InDescriptor) : Descriptor(InDescriptor) {}
	~FFolderDescriptor() { Reset(-1); }
	FFolderDescriptor(const FFolderDescriptor&) = delete;
	FFolderDescriptor& operator=(const FFolderDescriptor&) = delete;

	int Get() const { return Descriptor; }
	void Reset(int NewDescriptor)
	{
		if (Descriptor >= 0)
		{
			::close(Descriptor);
		}
		Descriptor = NewDescriptor;
	}

private:
	int Descriptor;
};

std::string FolderOf(const std::string& Path)
{
	return Path.substr(0, Path.find_last_of('/') + 1);
}

// Flushes a folder's entries (a rename in it) to the disk.
bool SyncDirectory(const std::string& Directory)
{
	const FFileLocation At(Directory);
	const FFolderDescriptor Folder(At.IsValid() ? ::openat(At.Folder(), At.Name(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1);
	return Folder.Get() >= 0 && ::fsync(Folder.Get()) == 0;
}

// The mount that holds Folder, made with its missing parents when it is missing; false when it cannot be
// made or is no folder. Two folders on one mount allow a rename between them; a bind mount of the same file
// system counts as another mount, as the kernel refuses a rename across it.
bool ReadyFolder(const std::string& Folder, uint64& OutMount)
{
	for (bool bMade = false;; bMade = true)
	{
		const FFileLocation At(Folder);
		struct statx Status;
		if (At.IsValid() && ::statx(At.Folder(), At.Name(), 0, STATX_TYPE | STATX_MNT_ID, &Status) == 0)
		{
			OutMount = (Status.stx_mask & STATX_MNT_ID) != 0 ? Status.stx_mnt_id
				: (uint64(Status.stx_dev_major) << 32 | Status.stx_dev_minor);
			return S_ISDIR(Status.stx_mode);
		}
		if (bMade || errno != ENOENT || !MakeDirectoryTree(FString(Folder)))
		{
			return false;
		}
	}
}

// Beside the target, the temporary takes a name that nothing there holds yet (the create is exclusive), so
// no file of the folder is replaced or removed for it.
int OpenBesideTarget(const std::string& TargetPath, std::string& OutTemporary)
{
	constexpr int32 Attempts = 1000;
	for (int32 Attempt = 0; Attempt < Attempts; ++Attempt)
	{
		OutTemporary = FTemporaryFileName::BesideTarget(FString(TargetPath), Attempt).ToStdString();
		const FFileLocation At(OutTemporary);
		const int Descriptor =
			At.IsValid() ? ::openat(At.Folder(), At.Name(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666) : -1;
		if (Descriptor >= 0 || errno != EEXIST)
		{
			return Descriptor;
		}
	}
	return -1;
}
}

bool MakeDirectoryTree(const FString& Directory)
{
	const std::string Path = FFileLocation::Resolve(Directory.View());
	struct stat Info;
	if (Path.size() < PATH_MAX && ::stat(Path.c_str(), &Info) == 0)
	{
		return S_ISDIR(Info.st_mode);
	}
	// Folder by folder from the root, each opened from its parent, so that a tree of any depth is made.
	FFolderDescriptor Current(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
	size_t Start = 0;
	while (Current.Get() >= 0 && Start < Path.size())
	{
		const size_t End = std::min(Path.find('/', Start), Path.size());
		const std::string Name = Path.substr(Start, End - Start);
		Start = End + 1;
		if (Name.empty())
		{
			continue;
		}
		int Next = ::openat(Current.Get(), Name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
		if (Next < 0 && errno == ENOENT && (::mkdirat(Current.Get(), Name.c_str(), 0777) == 0 || errno == EEXIST))
		{
			Next = ::openat(Current.Get(), Name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
		}
		Current.Reset(Next);
	}
	return Current.Get() >= 0;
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

int OpenTemporaryFor(const FString& Target, std::string& OutTemporary)
{
	const std::string TargetPath = FFileLocation::Resolve(Target.View());
	uint64 TargetMount = 0;
	if (TargetPath.back() == '/' || !ReadyFolder(FolderOf(TargetPath), TargetMount))
	{
		return -1;
	}
	// A read-only target (no write bit, also for root) is not replaced: the rename would ignore its mode.
	const FFileLocation TargetAt(TargetPath);
	struct stat Existing;
	if (!TargetAt.IsValid() ||
		(::fstatat(TargetAt.Folder(), TargetAt.Name(), &Existing, 0) == 0 &&
			(S_ISDIR(Existing.st_mode) || (Existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)))
	{
		return -1;
	}
	uint64 TemporaryMount = 0;
	if (!ReadyFolder(FTemporaryFileName::Directory().ToStdString(), TemporaryMount))
	{
		return -1;
	}
	if (TemporaryMount != TargetMount)
	{
		return OpenBesideTarget(TargetPath, OutTemporary);
	}
	// The temporary's name follows from the target's, so one that an interrupted write left goes first.
	OutTemporary = FTemporaryFileName::For(FString(TargetPath)).ToStdString();
	const FFileLocation TemporaryAt(OutTemporary);
	::unlinkat(TemporaryAt.Folder(), TemporaryAt.Name(), 0);
	return ::openat(TemporaryAt.Folder(), TemporaryAt.Name(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

bool FinishTemporary(
	int FileDescriptor, const std::string& Temporary, const FString& Target, bool bWritten, bool bDurable)
{
	bWritten = bWritten && (!bDurable || ::fsync(FileDescriptor) == 0);
	const bool bClosed = ::close(FileDescriptor) == 0;
	const std::string TargetPath = FFileLocation::Resolve(Target.View());
	const FFileLocation TemporaryAt(Temporary);
	const FFileLocation TargetAt(TargetPath);
	if (!bWritten || !bClosed || !TargetAt.IsValid() ||
		::renameat(TemporaryAt.Folder(), TemporaryAt.Name(), TargetAt.Folder(), TargetAt.Name()) != 0)
	{
		::unlinkat(TemporaryAt.Folder(), TemporaryAt.Name(), 0);
		return false;
	}
	return !bDurable || SyncDirectory(FolderOf(TargetPath));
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
