#pragma once

#include "Containers/Array.h"
#include "Containers/UnrealString.h"

// Whole-file load and save. A path is taken as it is: an absolute one as given, a relative one joined to the
// executable's folder; "\" is a letter of a name like any other. Paths may be of any length.
struct FFileHelper
{
	// Reads the file as text: UTF-16 when it begins with a byte-order mark of either order and has an even
	// length, otherwise UTF-8 with a leading byte-order mark skipped. Missing or unreadable: Result empty,
	// false.
	static bool LoadFileToString(FString& Result, const TCHAR* Filename);
	static bool LoadFileToArray(TArray<uint8>& Result, const TCHAR* Filename);

	// Replaces the file with the bytes, creating missing folders. The bytes go to a temporary file
	// (FTemporaryFileName) that is renamed over the target, so readers never see half a file; on failure the
	// old file stays.
	static bool SaveArrayToFile(const TArray<uint8>& Array, const TCHAR* Filename);
	static bool SaveStringToFile(const FString& String, const TCHAR* Filename);
	// As SaveStringToFile, and the file is on the disk when the call returns: a power loss afterwards
	// leaves the new bytes, one before the rename the old ones.
	static bool SaveStringToFileDurably(const FString& String, const TCHAR* Filename);
};
