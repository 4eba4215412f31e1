#pragma once

#include "CoreMinimal.h"

// The stored package list is written by the list download, before the program files of that version are
// in place, so on its own it may claim a version that the install does not hold. The update marker closes
// that gap: the update writes it, holding the version the install holds, before the list download replaces
// the stored list; empties it once a replacement of the package has copied the user database out and
// before it changes the install; and removes it once the install holds what the stored list says. While it
// stands, the stored version is the marker's. While it holds a version, the install root has stood since
// any copy-out, so files in the user-database copy folder only duplicate live ones; otherwise such files
// are the user's only copy, and a replacement is not over until they are back.
struct FCorvUpdateMarker
{
	// True when the marker stands; OutVersion then holds its version (empty: the install holds none).
	static bool Read(FString& OutVersion);

	// Sets the marker to Version; on the disk when the call returns, so no power loss can leave the stored
	// list ahead of it. False when it could not be written.
	static bool Write(const FString& Version);

	static void Remove();
};
