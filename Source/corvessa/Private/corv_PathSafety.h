#pragma once

#include "CoreMinimal.h"

// Paths taken from a downloaded manifest name where a file is written below a folder of the local layout
// (a program file below the install root, an asset below the companion project folder). The manifests
// come from outside, so before such a path is joined to its folder it must be shown to stay inside it.
namespace CorvPathSafety
{
// True when Path, joined below some folder, names that folder or something inside it: a relative path
// with "/" separators whose ".." segments never climb above its start. False for an absolute path
// ("/..." ), a drive letter ("C:..."), any backslash, any NUL character, or a ".." that leaves the start.
// An empty path names the folder itself and is contained; callers that need a file name test for that.
bool IsContainedRelativePath(const FString& Path);

// True when Path starts at a root of its own: an absolute path ("/...") or a drive letter ("C:...").
bool IsRootedPath(const FString& Path);

// Text as it can be read in a log line: each NUL character is shown as "\0" (a NUL would end the line).
FString Printable(const FString& Text);
}
