#pragma once

#include "CoreTypes.h"

// The platform's file layer: deletion of one file and of a folder tree. Relative paths resolve against the
// executable's folder. Calls are synchronous and keep no state.
class IPlatformFile
{
public:
	// True when the file was deleted; false for a missing path, for a folder and for a file that cannot be
	// deleted. A link is deleted itself, never what it points to.
	bool DeleteFile(const TCHAR* Filename);

	// Deletes every file and folder below Directory, then Directory itself, never following a link. True
	// when no folder exists at that path afterwards, also when none existed before.
	bool DeleteDirectoryRecursively(const TCHAR* Directory);

	bool FileExists(const TCHAR* Filename);
	bool MoveFile(const TCHAR* To, const TCHAR* From);
	bool FlushFileSystem(const TCHAR* Path);
};
