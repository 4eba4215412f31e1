#pragma once

#include "Containers/UnrealString.h"

#include <functional>

// File-system primitives shared by the file manager, the file helper and the log. Paths are full paths.
namespace CorvFileSystem
{
// Creates the folder and every missing folder above it; true when it exists afterwards.
bool MakeDirectoryTree(const FString& Directory);

// Writes a file through a temporary file beside it that is renamed over the target once Writer has
// succeeded, so no reader ever sees half a file and a failed write leaves the target as it was. Missing
// folders of the target are created. Writer gets the temporary file's descriptor. A durable write also
// flushes the file before the rename and its folder after it, so that after a power loss the target holds
// the old bytes or the new ones.
bool WriteFileAtomically(const FString& Target, const std::function<bool(int FileDescriptor)>& Writer,
	bool bDurable = false);

// Writes all Size bytes, retrying short writes.
bool WriteAll(int FileDescriptor, const void* Data, size_t Size);
}
