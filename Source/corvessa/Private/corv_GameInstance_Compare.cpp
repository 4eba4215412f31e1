// The asset list comparison: which entries of a new asset list are to be fetched.
#include "corv_GameInstance.h"

#include "HAL/FileManager.h"
#include "Misc/Paths.h"
#include "Misc/WildcardString.h"
#include "corv_FoldedKey.h"
#include "corv_Layout.h"
#include "corv_PathSafety.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{
bool HasWildcard(std::string_view Pattern)
{
	return Pattern.find_first_of("*?") != std::string_view::npos;
}

// The names of every file in one folder tree, listed once with the same recursive find that answers a
// single search, so that a name is found here exactly when that find would find it.
class FFolderTreeNames
{
public:
	explicit FFolderTreeNames(const FString& Folder)
	{
		TArray<FString> Found;
		IFileManager::Get().FindFilesRecursive(Found, *Folder, TEXT("*"), true, false, true);
		Names.reserve(static_cast<size_t>(Found.Num()));
		for (const FString& Path : Found)
		{
			const std::string_view Text = Path.View();
			const std::string_view Name = Text.substr(Text.find_last_of('/') + 1);
			Names.emplace_back(Name);
			FoldedNames.insert(FoldedKey(Name));
		}
	}

	// Whether some file of the tree matches the pattern as the find matches it. A pattern without a
	// wildcard matches only a name equal to it in the finds' ASCII case folding, so a look-up suffices.
	bool HoldsMatch(std::string_view Pattern) const
	{
		if (!HasWildcard(Pattern))
		{
			return !Pattern.empty() && FoldedNames.contains(FoldedKey(Pattern));
		}
		const std::string_view FilePattern = FWildcardString::FileNamePattern(Pattern);
		for (const std::string& Name : Names)
		{
			if (FWildcardString::IsMatch(FilePattern, Name))
			{
				return true;
			}
		}
		return false;
	}

private:
	std::vector<std::string> Names;
	std::unordered_set<std::string> FoldedNames;
};

// Answers "is a file of this name in the folder of this entry or below it" for the entries of one
// comparison, listing each distinct folder's tree at most once. Nothing is written while a comparison runs,
// so every answer is the one a search of its own would give.
class FOnDiskSearch
{
public:
	explicit FOnDiskSearch(FString InCompanionProjectDir) : CompanionProjectDir(std::move(InCompanionProjectDir)) {}

	bool IsOnDisk(const FDownLoadPaths& Entry)
	{
		// An entry that would be written outside the companion project folder is never looked for: its
		// folder may lie anywhere. It counts as missing, so it is queued and reported as a failed download.
		if (!CorvPathSafety::IsSafeAssetPath(Entry))
		{
			return false;
		}
		auto Folder = FolderOfDownPath.find(Entry.DownPath.ToStdString());
		if (Folder == FolderOfDownPath.end())
		{
			Folder = FolderOfDownPath.emplace(Entry.DownPath.ToStdString(), &TreeOf(Entry.DownPath)).first;
		}
		return Folder->second->HoldsMatch(Entry.SelfName.View());
	}

private:
	// The folder is the full path of the companion project folder joined with the entry's folder; folder
	// texts that name the same full path share its listing.
	const FFolderTreeNames& TreeOf(const FString& DownPath)
	{
		std::string Key = FPaths::ConvertRelativePathToFull(CompanionProjectDir + DownPath).ToStdString();
		if (Key.back() != '/')
		{
			Key += '/';
		}
		auto Tree = Trees.find(Key);
		if (Tree == Trees.end())
		{
			Tree = Trees.emplace(Key, std::make_unique<FFolderTreeNames>(FString(Key))).first;
		}
		return *Tree->second;
	}

	FString CompanionProjectDir;
	std::unordered_map<std::string, const FFolderTreeNames*> FolderOfDownPath;
	std::unordered_map<std::string, std::unique_ptr<FFolderTreeNames>> Trees;
};
}

void Ucorv_GameInstance::G_proofread_Asset_Down_info(const TArray<FDownLoadPaths>& LocalDownInfos,
	const TArray<FDownLoadPaths>& WebDownInfos, const int32& inputCompanyID, TArray<FDownLoadPaths>& OutDownInfos)
{
	OutDownInfos.Empty();

	// The first previous entry of each name is the one that counts; later ones of that name never do.
	std::unordered_map<std::string, int32> FirstPreviousOfName;
	FirstPreviousOfName.reserve(static_cast<size_t>(LocalDownInfos.Num()));
	for (int32 Index = 0; Index < LocalDownInfos.Num(); ++Index)
	{
		FirstPreviousOfName.emplace(FoldedKey(LocalDownInfos[Index].SelfName.View()), Index);
	}

	const bool bFiltered = inputCompanyID > 0;
	FOnDiskSearch OnDisk(CorvLayout::CompanionProjectDir());
	for (const FDownLoadPaths& Web : WebDownInfos)
	{
		// An entry of another company is never selected, whatever its state.
		if (bFiltered && Web.Company_ID != inputCompanyID)
		{
			continue;
		}
		const auto Previous = FirstPreviousOfName.find(FoldedKey(Web.SelfName.View()));
		const bool bNew = Previous == FirstPreviousOfName.end();
		const bool bChanged = !bNew && !(LocalDownInfos[Previous->second].Asset_version == Web.Asset_version);
		// The disk is asked only when its answer decides: a new or changed entry is fetched either way.
		if (bNew || bChanged || !OnDisk.IsOnDisk(Web))
		{
			OutDownInfos.Add(Web);
		}
	}
}
