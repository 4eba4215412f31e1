#pragma once

#include "CoreMinimal.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Answers many questions of the form "would the recursive find below this folder find a file of this
// name" (the name a wildcard or plain, ASCII case ignored) with few walks of the disk. The folders that
// will be asked about are given first; each one that lies inside no other of them is walked once, and a
// folder inside it is answered from that walk. A walk lists a folder reached through two paths (a link)
// only under the first, so when an inner folder's part of the walk holds no match, the inner folder gets
// a walk of its own: every answer is the one a search of its own would give. Nothing may be written
// below the folders while the search is in use; it is used on one thread.
class FBelowFolderSearch
{
public:
	explicit FBelowFolderSearch(const TArray<FString>& Folders);
	FBelowFolderSearch(const FBelowFolderSearch&) = delete;
	FBelowFolderSearch& operator=(const FBelowFolderSearch&) = delete;

	// Folder is a path as the find takes it (relative to the executable's folder or full, closing "/"
	// optional); Name is a file name or a wildcard. An empty name matches nothing.
	bool HoldsMatch(const FString& Folder, const FString& Name);

private:
	// Every file one walk found, by the folder it was listed in (relative to the walk's start folder, "" or
	// ending in "/"); and for each plain name in folded case, the folders that hold it.
	struct FWalk
	{
		std::map<std::string, std::vector<std::string>> NamesByFolder;
		std::unordered_map<std::string, std::vector<const std::string*>> FoldersByFoldedName;
	};

	static std::string FolderKey(const FString& Folder);
	const FWalk& WalkOf(const std::string& Key);
	// The walk of Key or of the nearest folder above it that was walked, with Key's part below that
	// folder; nullptr when none was.
	const FWalk* NearestWalk(const std::string& Key, std::string& OutBelow) const;
	static bool HoldsMatchBelow(const FWalk& Walk, const std::string& Below, std::string_view Pattern);

	std::unordered_map<std::string, std::unique_ptr<FWalk>> Walks;
};
