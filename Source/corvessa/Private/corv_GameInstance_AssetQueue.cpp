// Turning the selected entries of an asset list into the queue pair, shared by both asset phases.
#include "corv_GameInstance.h"

#include "Misc/Paths.h"
#include "corv_Layout.h"
#include "corv_Log.h"
#include "corv_PathSafety.h"

namespace
{
// The lists come from outside: the folder joined with the name is what gets written, so that joined path
// must stay inside the companion project folder. A name written as an absolute path or with a drive letter
// is refused even though the join would keep it below its folder: a list names a file that way only to
// reach somewhere else.
bool IsSafeAssetPath(const FDownLoadPaths& Entry)
{
	return !CorvPathSafety::IsRootedPath(Entry.SelfName) &&
		CorvPathSafety::IsContainedRelativePath(Entry.DownPath + TEXT("/") + Entry.SelfName);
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
			CorvLog(Label, TEXT("----->>>UnsafeAssetPath----->>>") + CorvPathSafety::Printable(Entry.DownPath) +
					TEXT("----->>>") + CorvPathSafety::Printable(Entry.SelfName));
			continue;
		}
		const bool bWebInfo = !WebInfoFolderUrl.IsEmpty() && Entry.SelfName.Contains(CorvLayout::WebInfoMarker);
		DownLoadUrl.Add(bWebInfo ? WebInfoFolderUrl + Entry.SelfName
								 : G_Down_URL + CorvLayout::ServerAsset + Entry.DownPath + TEXT("/") + Entry.SelfName);
		// One "/" always stands between the folder and the name, however the folder ends.
		Downsavepath.Add(FPaths::ConvertRelativePathToFull(CompanionProjectDir + Entry.DownPath) + TEXT("/") + Entry.SelfName);
	}
}
