#include "HAL/FileManager.h"

#include "HAL/DirectoryReader.h"
#include "HAL/FileLocation.h"
#include "HAL/FileSystemInternal.h"
#include "HAL/RegularFile.h"
#include "Misc/WildcardString.h"

#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <linux/fs.h>
#include <set>
#include <string>
#include <utility>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
bool CopyThroughBuffer(int From, int To)
{
	char Buffer[1 << 16];
	for (;;)
	{
		const ssize_t Read = ::read(From, Buffer, sizeof(Buffer));
		if (Read == 0)
		{
			return true;
		}
		if (Read < 0)
		{
			if (errno == EINTR)
			{
				continue;
			}
			return false;
		}
		if (!CorvFileSystem::WriteAll(To, Buffer, static_cast<size_t>(Read)))
		{
			return false;
		}
	}
}

// Copies the Size bytes of From (at its start) into the empty To inside the kernel: a file system that can
// share the blocks (a reflink) gets the copy at once, any other copies in the kernel without passing the
// bytes through this process. Where the kernel will not copy between the two (another file system, a kind
// of file it cannot copy from), the copy goes through a buffer from where the kernel stopped, and so does
// a file that tells no size (some file systems show their files as empty and make them up when read).
bool CopyContents(int From, int To, off_t Size)
{
	if (Size == 0)
	{
		return CopyThroughBuffer(From, To);
	}
	if (::ioctl(To, FICLONE, From) == 0)
	{
		return true;
	}
	for (off_t Copied = 0; Copied < Size;)
	{
		const ssize_t Piece = ::copy_file_range(From, nullptr, To, nullptr, static_cast<size_t>(Size - Copied), 0);
		if (Piece > 0)
		{
			Copied += Piece;
			continue;
		}
		if (Piece < 0 && errno == EINTR)
		{
			continue;
		}
		// An end before Size: the file shrank since it was opened, or the kernel copies nothing of it.
		if (Piece == 0 || errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)
		{
			return CopyThroughBuffer(From, To);
		}
		return false;
	}
	return true;
}

// What a listed entry counts as for the finds: a link counts as what it points to, and a dangling link
// counts as nothing. Only a link costs a stat here; every other kind comes from the listing itself.
enum class EFoundKind
{
	File,
	Directory,
	Nothing,
};

EFoundKind Classify(const FDirectoryReader& Reader, const FDirectoryReader::FEntry& Entry)
{
	switch (Entry.Kind)
	{
	case FDirectoryReader::EKind::Directory:
		return EFoundKind::Directory;
	case FDirectoryReader::EKind::Link:
	{
		struct stat Target;
		if (::fstatat(Reader.Descriptor(), Entry.Name, &Target, 0) != 0)
		{
			return EFoundKind::Nothing;
		}
		return S_ISDIR(Target.st_mode) ? EFoundKind::Directory : EFoundKind::File;
	}
	default:
		return EFoundKind::File;
	}
}

// The folders one walk has listed, by identity, so that a folder reached again through a link (a link loop
// included) is not listed a second time.
class FVisitedFolders
{
public:
	// True the first time the open folder is seen, false for every later time and for a folder that could
	// not be opened.
	bool FirstVisit(const FDirectoryReader& Reader)
	{
		struct stat Info;
		return Reader.IsOpen() && ::fstat(Reader.Descriptor(), &Info) == 0 && Seen.emplace(Info.st_dev, Info.st_ino).second;
	}

private:
	std::set<std::pair<dev_t, ino_t>> Seen;
};

bool IsWanted(EFoundKind Kind, bool bFiles, bool bDirectories)
{
	return Kind == EFoundKind::File ? bFiles : (Kind != EFoundKind::Nothing && bDirectories);
}
}

IFileManager& IFileManager::Get()
{
	static IFileManager Manager;
	return Manager;
}

ECopyResult IFileManager::Copy(const TCHAR* Dest, const TCHAR* Src, bool bReplace, bool bEvenIfReadOnly,
	bool bAttributes, FCopyProgress*, EFileRead, EFileWrite)
{
	const FRegularFile Source(Src);
	if (!Source.IsOpen())
	{
		return COPY_Fail;
	}
	const struct stat& SourceInfo = Source.Info();
	const FFileLocation DestAt(Dest);
	struct stat DestInfo;
	if (DestAt.IsValid() && ::fstatat(DestAt.Folder(), DestAt.Name(), &DestInfo, 0) == 0)
	{
		const bool bSameFile = DestInfo.st_dev == SourceInfo.st_dev && DestInfo.st_ino == SourceInfo.st_ino;
		if (bSameFile || !bReplace)
		{
			return COPY_Fail;
		}
		if (bEvenIfReadOnly && (DestInfo.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
		{
			::fchmodat(DestAt.Folder(), DestAt.Name(), DestInfo.st_mode | S_IWUSR, 0);
		}
	}
	// The mode is set before any byte is written, so the copy is never readable by more users than Src.
	const bool bCopied = CorvFileSystem::WriteFileAtomically(FString(Dest), [&](int Target) {
		const struct timespec Times[2] = {SourceInfo.st_atim, SourceInfo.st_mtim};
		return ::fchmod(Target, SourceInfo.st_mode & 0777) == 0 && CopyContents(Source.Descriptor(), Target, SourceInfo.st_size) &&
			(!bAttributes || ::futimens(Target, Times) == 0);
	});
	return bCopied ? COPY_OK : COPY_Fail;
}

bool IFileManager::DirectoryExists(const TCHAR* Directory)
{
	const FFileLocation At(Directory ? Directory : "");
	struct stat Info;
	return At.IsValid() && ::fstatat(At.Folder(), At.Name(), &Info, 0) == 0 && S_ISDIR(Info.st_mode);
}

void IFileManager::FindFiles(TArray<FString>& FoundFiles, const TCHAR* Pattern, bool bFiles, bool bDirectories)
{
	const std::string_view PatternText(Pattern ? Pattern : "");
	const size_t Separator = PatternText.find_last_of('/');
	const std::string_view Folder = Separator == std::string_view::npos ? std::string_view() : PatternText.substr(0, Separator + 1);
	const std::string_view Wildcard =
		FWildcardString::FileNamePattern(Separator == std::string_view::npos ? PatternText : PatternText.substr(Separator + 1));

	const FFileLocation At(Folder);
	FDirectoryReader Reader(At.Folder(), At.Name(), true);
	FDirectoryReader::FEntry Entry;
	while (Reader.Next(Entry))
	{
		if (FWildcardString::IsMatch(Wildcard, Entry.Name) && IsWanted(Classify(Reader, Entry), bFiles, bDirectories))
		{
			FoundFiles.Add(FString(Entry.Name));
		}
	}
}

void IFileManager::FindFilesRecursive(TArray<FString>& FileNames, const TCHAR* StartDirectory, const TCHAR* Filename,
	bool bFiles, bool bDirectories, bool bClearFileNames)
{
	if (bClearFileNames)
	{
		FileNames.Empty();
	}
	const std::string_view Wildcard = FWildcardString::FileNamePattern(Filename ? Filename : "");
	std::string Prefix(StartDirectory ? StartDirectory : "");
	if (!Prefix.empty() && Prefix.back() != '/')
	{
		Prefix += '/';
	}

	// Folders still to list, as paths below the start folder ending in "/": a queue, so every folder of one
	// level is listed before any folder of the next. Each is opened from the start folder's descriptor, so
	// no full path is ever built and a folder at any depth is reached. A link to a folder is entered by its
	// own path, and a folder is listed once, under the first (shallowest) path that reaches it.
	const FFileLocation StartAt(Prefix);
	const FDirectoryReader Start(StartAt.Folder(), StartAt.Name(), true);
	std::deque<std::string> Pending{std::string()};
	FVisitedFolders Visited;
	while (!Pending.empty())
	{
		const std::string Below = std::move(Pending.front());
		Pending.pop_front();
		const FFileLocation At(Start.IsOpen() ? Start.Descriptor() : -1, Below);
		FDirectoryReader Reader(At.Folder(), At.Name(), true);
		if (!Visited.FirstVisit(Reader))
		{
			continue;
		}
		FDirectoryReader::FEntry Entry;
		while (Reader.Next(Entry))
		{
			const EFoundKind Kind = Classify(Reader, Entry);
			if (IsWanted(Kind, bFiles, bDirectories) && FWildcardString::IsMatch(Wildcard, Entry.Name))
			{
				std::string Match;
				Match.reserve(Prefix.size() + Below.size() + 64);
				Match.append(Prefix).append(Below).append(Entry.Name);
				FileNames.Add(FString(std::move(Match)));
			}
			if (Kind == EFoundKind::Directory)
			{
				Pending.push_back(Below + Entry.Name + '/');
			}
		}
	}
}
