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

// The file manager: copy, folder test and the two finds. Every path may be relative; relative paths resolve
// against the executable's folder, never the process's working folder. Calls are synchronous, keep no state
// and may come from any thread. Neither find ever reports the temporary file of a write (FTemporaryFileName).
class IFileManager
{
public:
	static IFileManager& Get();

	// Copies Src to Dest through a temporary file beside Dest that is renamed over it, so no reader sees half
	// a file. Missing folders of Dest are created. Fails when Src is not a readable file, when Src and Dest
	// name the same file, when Dest exists and bReplace is false, when Dest is a folder, and when Dest is
	// read-only unless bEvenIfReadOnly. bAttributes carries Src's permission bits over.
	ECopyResult Copy(const TCHAR* Dest, const TCHAR* Src, bool bReplace = true, bool bEvenIfReadOnly = false,
		bool bAttributes = false, FCopyProgress* Progress = nullptr, EFileRead ReadFlags = FILEREAD_None,
		EFileWrite WriteFlags = FILEWRITE_None);

	// True only for an existing folder (a link to one counts).
	bool DirectoryExists(const TCHAR* Directory);

	// Pattern is a folder path followed by a wildcard: the folder up to the last "/" (or "\") is listed and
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
