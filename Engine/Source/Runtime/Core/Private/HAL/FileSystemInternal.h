#pragma once

#include "Containers/UnrealString.h"

#include <functional>
#include <string>

// File-system primitives shared by the file manager, the file helper, the log and the lock. Paths are read
// as FFileLocation::Resolve reads them, and may be of any length.
namespace CorvFileSystem
{
// Creates the folder and every missing folder above it; true when it exists afterwards.
bool MakeDirectoryTree(const FString& Directory);

// Writes a file through a temporary file (FTemporaryFileName) that is renamed over the target once Writer
// has succeeded, so no reader ever sees half a file and a failed write leaves the target as it was. Missing
// folders of the target are created. Writer gets the temporary file's descriptor. A durable write also
// flushes the file before the rename and the target's folder after it, so that after a power loss the
// target holds the old bytes or the new ones.
bool WriteFileAtomically(const FString& Target, const std::function<bool(int FileDescriptor)>& Writer,
	bool bDurable = false);

// The two halves of WriteFileAtomically, for a file written in pieces over time. OpenTemporaryFor creates
// the missing folders of Target and opens its fresh temporary file (its path in OutTemporary); -1 when
// that fails, when the temporary folder cannot be made, or when Target is a folder or read-only.
// FinishTemporary closes the descriptor and, when bWritten, renames the temporary over Target; otherwise,
// or when closing or renaming fails, removes it. A durable finish flushes the file before the rename and
// the target's folder after it.
int OpenTemporaryFor(const FString& Target, std::string& OutTemporary);
bool FinishTemporary(int FileDescriptor, const std::string& Temporary, const FString& Target, bool bWritten,
	bool bDurable = false);

// Writes all Size bytes, retrying short writes.
bool WriteAll(int FileDescriptor, const void* Data, size_t Size);
}
