#include "BelowFolderSearch.h"

#include "HAL/FileManager.h"
#include "Misc/Paths.h"
#include "Misc/WildcardString.h"

#include <algorithm>
#include <unordered_set>

namespace
{
bool HasWildcard(std::string_view Pattern)
{
	return Pattern.find_first_of("*?") != std::string_view::npos;
}

// A plain name matches a file name exactly when both are the same bytes once ASCII letters are lowered.
std::string Folded(std::string_view Text)
{
	std::string Key(Text);
	std::transform(Key.begin(), Key.end(), Key.begin(), ToLowerAscii);
	return Key;
}

// The folder above Key (both full paths ending in "/"); false for the file system's root.
bool ParentOf(const std::string& Key, std::string& OutParent)
{
	if (Key.size() < 2)
	{
		return false;
	}
	OutParent = Key.substr(0, Key.find_last_of('/', Key.size() - 2) + 1);
	return true;
}
}

FBelowFolderSearch::FBelowFolderSearch(const TArray<FString>& Folders)
{
	std::unordered_set<std::string> Keys;
	for (const FString& Folder : Folders)
	{
		Keys.insert(FolderKey(Folder));
	}
	for (const std::string& Key : Keys)
	{
		bool bInsideAnother = false;
		std::string Above = Key;
		while (!bInsideAnother && ParentOf(Above, Above))
		{
			bInsideAnother = Keys.contains(Above);
		}
		if (!bInsideAnother)
		{
			WalkOf(Key);
		}
	}
}

bool FBelowFolderSearch::HoldsMatch(const FString& Folder, const FString& Name)
{
	const std::string_view Pattern = FWildcardString::FileNamePattern(Name.View());
	if (Pattern.empty())
	{
		return false;
	}
	const std::string Key = FolderKey(Folder);
	std::string Below;
	const FWalk* Walk = NearestWalk(Key, Below);
	if (Walk && HoldsMatchBelow(*Walk, Below, Pattern))
	{
		return true;
	}
	if (Walk && Below.empty())
	{
		return false;
	}
	return HoldsMatchBelow(WalkOf(Key), std::string(), Pattern);
}

std::string FBelowFolderSearch::FolderKey(const FString& Folder)
{
	// The find's own start folder: the full path, with the separator it adds when none closes the path.
	std::string Key = FPaths::ConvertRelativePathToFull(Folder).ToStdString();
	if (Key.empty() || Key.back() != '/')
	{
		Key += '/';
	}
	return Key;
}

const FBelowFolderSearch::FWalk& FBelowFolderSearch::WalkOf(const std::string& Key)
{
	std::unique_ptr<FWalk>& Walk = Walks[Key];
	if (Walk)
	{
		return *Walk;
	}
	Walk = std::make_unique<FWalk>();
	TArray<FString> Found;
	IFileManager::Get().FindFilesRecursive(Found, Key.c_str(), TEXT("*"), true, false, true);
	// Each path is Key, the folders below it and the name; a name read from the disk may hold a "\".
	for (const FString& Path : Found)
	{
		const std::string_view Text = Path.View();
		const size_t NameStart = Text.find_last_of('/') + 1;
		const std::string Below(Text.substr(Key.size(), NameStart - Key.size()));
		const auto Folder = Walk->NamesByFolder.try_emplace(Below).first;
		const std::string_view Name = Text.substr(NameStart);
		Folder->second.emplace_back(Name);
		Walk->FoldersByFoldedName[Folded(Name)].push_back(&Folder->first);
	}
	return *Walk;
}

const FBelowFolderSearch::FWalk* FBelowFolderSearch::NearestWalk(const std::string& Key, std::string& OutBelow) const
{
	std::string Folder = Key;
	do
	{
		const auto Walk = Walks.find(Folder);
		if (Walk != Walks.end())
		{
			OutBelow = Key.substr(Folder.size());
			return Walk->second.get();
		}
	} while (ParentOf(Folder, Folder));
	return nullptr;
}

bool FBelowFolderSearch::HoldsMatchBelow(const FWalk& Walk, const std::string& Below, std::string_view Pattern)
{
	if (!HasWildcard(Pattern))
	{
		const auto Holders = Walk.FoldersByFoldedName.find(Folded(Pattern));
		return Holders != Walk.FoldersByFoldedName.end() &&
			std::any_of(Holders->second.begin(), Holders->second.end(),
				[&Below](const std::string* Folder) { return Folder->starts_with(Below); });
	}
	// The folders below Below sort together, right after it.
	for (auto Folder = Walk.NamesByFolder.lower_bound(Below);
		 Folder != Walk.NamesByFolder.end() && Folder->first.starts_with(Below); ++Folder)
	{
		for (const std::string& Name : Folder->second)
		{
			if (FWildcardString::IsMatch(Pattern, Name))
			{
				return true;
			}
		}
	}
	return false;
}
