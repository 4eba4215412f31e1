#pragma once

#include "Containers/UnrealString.h"

// Names of the temporary files that whole-file writes go through before they are renamed over their
// target. The name is short and of one length whatever the target (so every target whose name fits has a
// temporary that fits), and it is derived from the target's bare name, so the next write of the same target
// replaces what an interrupted write left behind. Listings of the file manager never report these names,
// so they are never taken for data.
struct FTemporaryFileName
{
	// Target's folder joined with ".corv-<16 hex digits>.tmp".
	static FString For(const FString& Target);

	// True for a bare file name of that form.
	static bool IsTemporary(const char* FileName);

	// Removes every temporary file in Directory and the folders below it (links are not followed): what
	// writes that were cut off left behind. Only a process that owns the tree may call it, since another
	// process's write in flight would lose its temporary.
	static void DeleteLeftoversBelow(const FString& Directory);
};
