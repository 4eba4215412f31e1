// Turning the selected entries of an asset list into the queue pair, shared by both asset phases.
#include "corv_GameInstance.h"

#include "Misc/Paths.h"
#include "corv_Layout.h"
#include "corv_PathSafety.h"

namespace
{
bool IsAsciiLetter(char Character)
{
	return (Character >= 'A' && Character <= 'Z') || (Character >= 'a' && Character <= 'z');
}

// A name written as an absolute path or with a drive letter is refused even though the join would keep
// it below its folder: a list names a file that way only to reach somewhere else.
bool IsRootedName(std::string_view Name)
{
	return (!Name.empty() && Name.front() == '/') || (Name.size() >= 2 && IsAsciiLetter(Name[0]) && Name[1] == ':');
}

// The lists come from outside: the folder joined with the name is what gets written, so that joined path
// must stay inside the companion project folder.
bool IsSafeAssetPath(const FDownLoadPaths& Entry)
{
	return !IsRootedName(Entry.SelfName.View()) &&
		CorvPathSafety::IsContainedRelativePath(Entry.DownPath + TEXT("/") + Entry.SelfName);
}

// A refused entry's folder and name as they can be read in a log line (a NUL would end the line early).
FString Printable(const FString& Text)
{
	std::string Shown;
	for (char Character : Text.View())
	{
		if (Character == '\0')
		{
			Shown += "\\0";
		}
		else
		{
			Shown += Character;
		}
	}
	return FString(std::move(Shown));
}
}

void Ucorv_GameInstance::QueueAssetDownloads(const TArray<FDownLoadPaths>& Selected, const FString& WebInfoFolderUrl,
	const TCHAR* Label)
{
	DownLoadUrl.Empty();
	Downsavepath.Empty();
	const FString CompanionProjectDir = CorvLayout::CompanionProjectDir();
	for (const FDownLoadPaths& Entry : Selected)
	{
		if (Entry.SelfName.IsEmpty() || Entry.DownPath.IsEmpty())
		{
			continue;
		}
		if (!IsSafeAssetPath(Entry))
		{
			UE_LOG(LogTemp, Log, TEXT("%s Corv:%s"), Label,
				*(TEXT("----->>>UnsafeAssetPath----->>>") + Printable(Entry.DownPath) + TEXT("----->>>") +
					Printable(Entry.SelfName)));
			continue;
		}
		const bool bWebInfo = !WebInfoFolderUrl.IsEmpty() && Entry.SelfName.Contains(CorvLayout::WebInfoMarker);
		DownLoadUrl.Add(bWebInfo ? WebInfoFolderUrl + Entry.SelfName
								 : G_Down_URL + CorvLayout::ServerAsset + Entry.DownPath + TEXT("/") + Entry.SelfName);
		// One "/" always stands between the folder and the name, however the folder ends.
		Downsavepath.Add(FPaths::ConvertRelativePathToFull(CompanionProjectDir + Entry.DownPath) + TEXT("/") + Entry.SelfName);
	}
}
