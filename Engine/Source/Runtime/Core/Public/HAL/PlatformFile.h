#pragma once

#include "CoreTypes.h"

// The platform's file layer: tests, moves and deletions of files and folders, and the flush of a file
// system. A path is taken as it is: an absolute one as given, a relative one joined to the executable's
// folder; "\" is a letter of a name like any other. Paths may be of any length. Calls are synchronous and
// keep no state.
class IPlatformFile
{
public:
	// True only for a regular file; a link counts as what it points to. A folder, a FIFO, a socket or a
	// device is not a file.
	bool FileExists(const TCHAR* Filename);

	// True when the file was deleted; false for a missing path, for a folder and for a file that cannot be
	// deleted. A link is deleted itself, never what it points to.
	bool DeleteFile(const TCHAR* Filename);

	// Renames From to To in one step (a file or a folder), replacing a file that stands at To. False when
	// the rename fails, for example across file systems; nothing is copied instead.
	bool MoveFile(const TCHAR* To, const TCHAR* From);

	// Deletes every file and folder below Directory, then Directory itself, never following a link. True
	// only when nothing is left at that path afterwards, also when nothing was there before; false when an
	// entry could not be deleted, and when something other than a folder stands at the path.
	bool DeleteDirectoryRecursively(const TCHAR* Directory);

	// Writes every change to the file system that holds Path (or, while Path does not exist, its nearest
	// existing folder) to the disk. False when the system reports an error.
	bool FlushFileSystem(const TCHAR* Path);
};
