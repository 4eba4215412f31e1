// Turning the selected entries of an asset list into the queue pair, shared by both asset phases.
#include "corv_GameInstance.h"

#include "corv_Layout.h"
#include "corv_Log.h"
#include "corv_PathSafety.h"

void Ucorv_GameInstance::QueueAssetDownloads(const TArray<FDownLoadPaths>& Selected, const FString& WebInfoFolderUrl,
	const TCHAR* Label)
{
	DownLoadUrl.Empty();
	Downsavepath.Empty();
	for (const FDownLoadPaths& Entry : Selected)
	{
		if (Entry.SelfName.IsEmpty() || Entry.DownPath.IsEmpty())
		{
			continue;
		}
		const bool bWebInfo = !WebInfoFolderUrl.IsEmpty() && Entry.SelfName.Contains(CorvLayout::WebInfoMarker);
		DownLoadUrl.Add(bWebInfo ? WebInfoFolderUrl + Entry.SelfName
								 : G_Down_URL + CorvLayout::ServerAsset + Entry.DownPath + TEXT("/") + Entry.SelfName);
		// The lists come from outside: a file that would be written outside the companion project folder is
		// queued without a save path, so the downloader reports it as a failed download and sends nothing.
		if (!CorvPathSafety::IsSafeAssetPath(Entry))
		{
			CorvLog(Label, TEXT("----->>>UnsafeAssetPath----->>>") + CorvPathSafety::Printable(Entry.DownPath) +
					TEXT("----->>>") + CorvPathSafety::Printable(Entry.SelfName));
			Downsavepath.Add(FString());
			continue;
		}
		Downsavepath.Add(CorvPathSafety::AssetSavePath(Entry));
	}
}
