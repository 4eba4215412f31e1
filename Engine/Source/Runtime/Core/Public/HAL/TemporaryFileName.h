#pragma once

#include "Containers/UnrealString.h"

// Where whole-file writes keep their bytes before they are renamed over their target: one folder that the
// launcher owns below the project's Saved/ folder, so a temporary file never shares a folder with user data
// and no listing needs to tell the two apart. A temporary's name is derived from the target's full path
// (many targets share a bare name), so the next write of the same target replaces what an interrupted write
// left there. Only a target on another mount than that folder, where a rename from it would fail, gets its
// temporary beside it instead, under a name that no file there holds yet.
struct FTemporaryFileName
{
	// The launcher's temporary folder: <project>/Saved/<project name>.tmp/, as a full path.
	static FString Directory();

	// The temporary file of a write of Target (a full path, or one relative to the executable's folder):
	// Directory() joined with "<16 hex digits>.tmp".
	static FString For(const FString& Target);

	// The Attempt-th name tried for a temporary beside Target: ".corv-<16 hex digits>[-<Attempt>].tmp" in
	// Target's folder.
	static FString BesideTarget(const FString& Target, int32 Attempt);

	// Removes the temporary folder with all it holds (what writes that were cut off left there) and touches
	// nothing else; the next write makes it again. True when nothing is left of it. Only a process that
	// owns the install may call it, since another process's write in flight would lose its temporary.
	static bool DeleteLeftovers();

	// DeleteLeftovers, when the temporary folder lies in Directory (the project's Saved/ folder).
	static void DeleteLeftoversBelow(const FString& Directory);
};
