#pragma once

#include "CoreMinimal.h"
#include "Drovik_FunctionTypes.h"

// Paths taken from a downloaded manifest where a file is written below a folder of the local layout (a
// program file below the install root, an asset below the companion project folder). The manifests come
// from outside, so a path is judged before it touches the disk: it is written where the plain join puts it
// and must land inside its folder. The target platform reads "\" as a separator, so "\" counts as "/" both
// when a path is judged and where it is written.
namespace CorvPathSafety
{
// Path with every "\" written as "/".
FString WithSlashes(const FString& Path);

// True when Folder (a full path ending in "/") joined with Path names something inside Folder, not Folder
// itself, with the joined path's ".." segments resolved as the file system resolves them: a path that
// starts with "/" stays below Folder, and a ".." that climbs out and back in lands inside. False for any
// NUL (the platform cuts a name there, so the write would not land where the path says) and for any ":" (on
// the target platform a colon is a drive or a stream designator, never part of a plain name).
bool LandsInside(const FString& Folder, const FString& Path);

// A program entry's save path lands inside the install root.
bool IsSafeProgramSavePath(const FString& Down_save_path);
// An asset entry's folder joined with its name lands inside the companion project folder.
bool IsSafeAssetPath(const FDownLoadPaths& Entry);

// Where a program file and an asset are written: the plain join, with "\" as "/".
FString ProgramSavePath(const FString& Down_save_path);
FString AssetSavePath(const FDownLoadPaths& Entry);

// Text as it can be read in a log line: each NUL character is shown as "\0" (a NUL would end the line).
FString Printable(const FString& Text);
}
