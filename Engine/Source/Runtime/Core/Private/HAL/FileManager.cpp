#include "HAL/FileManager.h"

#include "HAL/DirectoryReader.h"
#include "HAL/FileSystemInternal.h"
#include "HAL/RegularFile.h"
#include "HAL/TemporaryFileName.h"
#include "Misc/Paths.h"
#include "Misc/WildcardString.h"

#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <set>
#include <string>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
bool CopyBytes(int From, int To)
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

// The temporary file of a write in flight, or one that a cut-off write left behind, is not data: no listing
// reports it, so nothing copies, moves or counts it.
bool IsListed(const FDirectoryReader::FEntry& Entry)
{
	return !FTemporaryFileName::IsTemporary(Entry.Name);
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
	const FString FullSrc = FPaths::ConvertRelativePathToFull(Src);
	const FString FullDest = FPaths::ConvertRelativePathToFull(Dest);
	const FRegularFile Source(*FullSrc);
	if (!Source.IsOpen())
	{
		return COPY_Fail;
	}
	const struct stat& SourceInfo = Source.Info();
	struct stat DestInfo;
	if (::stat(*FullDest, &DestInfo) == 0)
	{
		const bool bSameFile = DestInfo.st_dev == SourceInfo.st_dev && DestInfo.st_ino == SourceInfo.st_ino;
		if (bSameFile || !bReplace)
		{
			return COPY_Fail;
		}
		if (bEvenIfReadOnly && (DestInfo.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
		{
			::chmod(*FullDest, DestInfo.st_mode | S_IWUSR);
		}
	}
	const bool bCopied = CorvFileSystem::WriteFileAtomically(FullDest, [&](int Target) {
		return CopyBytes(Source.Descriptor(), Target) && (!bAttributes || ::fchmod(Target, SourceInfo.st_mode & 07777) == 0);
	});
	return bCopied ? COPY_OK : COPY_Fail;
}

bool IFileManager::DirectoryExists(const TCHAR* Directory)
{
	struct stat Info;
	return ::stat(*FPaths::ConvertRelativePathToFull(Directory), &Info) == 0 && S_ISDIR(Info.st_mode);
}

void IFileManager::FindFiles(TArray<FString>& FoundFiles, const TCHAR* Pattern, bool bFiles, bool bDirectories)
{
	const std::string_view PatternText(Pattern ? Pattern : "");
	const size_t Separator = PatternText.find_last_of("/\\");
	const std::string_view Folder = Separator == std::string_view::npos ? std::string_view() : PatternText.substr(0, Separator + 1);
	const std::string_view Wildcard =
		FWildcardString::FileNamePattern(Separator == std::string_view::npos ? PatternText : PatternText.substr(Separator + 1));

	FDirectoryReader Reader(*FPaths::ConvertRelativePathToFull(FString(Folder)));
	FDirectoryReader::FEntry Entry;
	while (Reader.Next(Entry))
	{
		if (IsListed(Entry) && FWildcardString::IsMatch(Wildcard, Entry.Name) &&
			IsWanted(Classify(Reader, Entry), bFiles, bDirectories))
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
	if (!Prefix.empty() && Prefix.back() != '/' && Prefix.back() != '\\')
	{
		Prefix += '/';
	}
	// Prefix ends in a separator (or is empty, naming the executable's folder), so Root ends in "/".
	const std::string Root = FPaths::ConvertRelativePathToFull(FString(Prefix)).ToStdString();

	// Folders still to list, as paths below the start folder ending in "/": a queue, so every folder of one
	// level is listed before any folder of the next. A link to a folder is entered by its own path, and a
	// folder is listed once, under the first (shallowest) path that reaches it.
	std::deque<std::string> Pending{std::string()};
	FVisitedFolders Visited;
	while (!Pending.empty())
	{
		const std::string Below = std::move(Pending.front());
		Pending.pop_front();
		FDirectoryReader Reader((Root + Below).c_str());
		if (!Visited.FirstVisit(Reader))
		{
			continue;
		}
		FDirectoryReader::FEntry Entry;
		while (Reader.Next(Entry))
		{
			const EFoundKind Kind = Classify(Reader, Entry);
			if (IsWanted(Kind, bFiles, bDirectories) && IsListed(Entry) && FWildcardString::IsMatch(Wildcard, Entry.Name))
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
