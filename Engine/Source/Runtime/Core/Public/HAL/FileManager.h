#pragma once

#include "Containers/Array.h"
#include "Containers/UnrealString.h"

enum ECopyResult : uint32
{
	COPY_OK = 0,
	COPY_Fail = 1,
};

// No read or write flag changes anything here; the parameters keep the engine's call shape.
enum EFileRead : uint32
{
	FILEREAD_None = 0,
};
enum EFileWrite : uint32
{
	FILEWRITE_None = 0,
};

// Progress of a copy is not reported (a copy is one whole-file write); the parameter keeps the call shape.
class FCopyProgress;

// The file manager: copy, folder test and the two finds. A path is taken as it is: an absolute one as given, a
// relative one joined to the executable's folder (never the process's working folder); "\" is a letter of a
// name like any other. Paths may be of any length: folders are reached and listed by descriptor. Every name
// a find reports is the name on the disk as it is. Calls are synchronous, keep no state and may come from
// any thread.
class IFileManager
{
public:
	static IFileManager& Get();

	// Copies Src to Dest through a temporary file (FTemporaryFileName) that is renamed over it, so no reader
	// sees half a file; no other file is removed or replaced. Missing folders of Dest are created. The copy
	// has Src's permission bits (read, write and execute for owner, group and others; the umask plays no
	// part), and with bAttributes also Src's access and modification times. The kernel copies the bytes
	// (sharing them where the file system can), so memory stays flat whatever the size. Fails when Src is
	// not a readable regular file, when Src and Dest name the same file, when Dest exists and bReplace is
	// false, when Dest is a folder, and when Dest is read-only unless bEvenIfReadOnly.
	ECopyResult Copy(const TCHAR* Dest, const TCHAR* Src, bool bReplace = true, bool bEvenIfReadOnly = false,
		bool bAttributes = false, FCopyProgress* Progress = nullptr, EFileRead ReadFlags = FILEREAD_None,
		EFileWrite WriteFlags = FILEWRITE_None);

	// True only for an existing folder (a link to one counts).
	bool DirectoryExists(const TCHAR* Directory);

	// Pattern is a folder path followed by a wildcard: the folder up to the last "/" is listed and
	// the bare names of the entries of the asked kinds that match the rest are APPENDED to FoundFiles, in
	// the platform's listing order. "*" and "*.*" match every name. Anything that is not a folder counts as
	// a file; a link counts as what it points to.
	void FindFiles(TArray<FString>& FoundFiles, const TCHAR* Pattern, bool bFiles, bool bDirectories);

	// Walks StartDirectory and every folder below it, breadth first: the start folder's matches come first,
	// then those one level deeper, and so on; within one folder in the platform's listing order. Each match
	// is StartDirectory as given joined with its path below it. A link to a folder is entered and its matches
	// keep the path through the link; each folder is listed once, under the first path that reaches it, so a
	// link loop cannot trap the walk. With bClearFileNames the list is emptied first.
	void FindFilesRecursive(TArray<FString>& FileNames, const TCHAR* StartDirectory, const TCHAR* Filename,
		bool bFiles, bool bDirectories, bool bClearFileNames = true);

private:
	IFileManager() = default;
};
