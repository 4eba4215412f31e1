#pragma once

#include "CoreMinimal.h"

// The stored package list is written by the list download, before the program files of that version are
// in place, so on its own it may claim a version that the install does not hold. The update marker closes
// that gap: the update writes it, holding the version the install holds, before the list download replaces
// the stored list, empties it before a replacement of the package changes the install, and removes it once
// the install holds what the stored list says. While it stands, the stored version is the marker's; while
// it stands empty, the user-database copy folder may hold the only copy of the user's data.
struct FCorvUpdateMarker
{
	// True when the marker stands; OutVersion then holds its version (empty: the install holds none).
	static bool Read(FString& OutVersion);

	// Sets the marker to Version; on the disk when the call returns, so no power loss can leave the stored
	// list ahead of it. False when it could not be written.
	static bool Write(const FString& Version);

	static void Remove();
};
