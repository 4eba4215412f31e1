#pragma once

#include "CoreMinimal.h"

// What the install holds and where the user's database is, as the files below Saved/ record it. The phases
// ask this unit; none of them reads or writes these files itself. Each rule holds at every instant, so a run
// that is killed, or one of whose file operations fails, leaves a record that the next run reads right:
// - The stored package list (Saved/Config/Down/package_down.json) names the version the install holds, and
//   it is written last: the list download goes to package_down.json.new beside it, which is renamed over it
//   only once the install holds that version, and is otherwise removed.
// - The update marker (Saved/corvessa.update) stands, empty, while the install root is being replaced: the
//   install then holds no version, whatever the stored list says. It is written durably before the install
//   is first changed and removed only after the stored list names the new version. (A marker holding a
//   version was written by an earlier launcher before its list download: the install holds that version, and
//   files in the copy folder only duplicate live ones.)
// - The user-database copy folder (Saved/DataBase/) exists only while it holds a complete, flushed copy of
//   the user's database, or what of it a move back could not restore, and then it outranks the live files. A
//   copy-out is made in Saved/DataBase.new/ and renamed into place whole once the marker stands; a copy folder
//   whose files are back and flushed is renamed aside to Saved/DataBase.old/ before it is deleted. Neither
//   of those two folders is ever read as data.
// Game thread only; every call is synchronous.
struct FCorvInstallState
{
	// The version the install holds; none while a replacement stands.
	static FString InstalledVersion();
	// The install root is being replaced: it holds no version, and it is cleared again before the next
	// files come.
	static bool IsReplacing();

	// Before the package list download: removes what a cut-off run left on the way (a fetched list, a copy-out
	// being made, a copy folder being removed) and copies that an earlier launcher left duplicating live files.
	static void PrepareUpdate();

	// Where the package list download writes.
	static FString FetchedPackageList();
	// The list to read after that download: the fetched one, or the stored one when the download failed.
	static FString PackageListToRead();

	// The install holds the fetched list's version: it becomes the stored list. False when it could not.
	static bool RecordSameVersion();
	// The fetched list is not taken: the stored list stays the record.
	static void DropFetchedList();

	// Before the install root is first changed: from now on the install holds no version. False when the
	// marker could not be written durably.
	static bool BeginReplacement();
	// Every file of the new version was requested into the cleared install root (a failed one is missing, and
	// the next run's same-version road fetches it): the fetched list becomes the stored list and the marker
	// goes. False when either failed; the replacement then stands.
	static bool FinishReplacement();

	// The folders of the user database's copy: the copy folder, and the folder a copy-out is made in.
	static FString UserDatabaseCopyDir();
	static FString UserDatabaseCopyBeingMadeDir();
	static bool HasUserDatabaseCopy();
	// Puts a copy-out made whole and flushed in place as the copy folder, durably; true when there was none
	// to put. When it cannot, no copy folder is left to outrank the live files.
	static bool PublishUserDatabaseCopy();
	// Removes the copy folder once its files are back in place and flushed. False when some of it is left.
	static bool DiscardUserDatabaseCopy();
};
