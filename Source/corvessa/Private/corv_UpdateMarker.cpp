/*
 * Keeps the update marker as one text file below the project folder, where the file's presence and
 * its content count separately: an empty file still stands as a marker, one without a version.
 */
#include "corv_UpdateMarker.h"

#include "Drovik_FunctionBPLibrary.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "corv_Layout.h"

namespace
{
FString MarkerPath()
{
	return FPaths::ConvertRelativePathToFull(FPaths::ProjectDir() + CorvLayout::UpdateMarker);
}
}

bool FCorvUpdateMarker::Read(FString& OutVersion)
{
	return FFileHelper::LoadFileToString(OutVersion, *MarkerPath());
}

bool FCorvUpdateMarker::Write(const FString& Version)
{
	return FFileHelper::SaveStringToFileDurably(Version, *MarkerPath());
}

void FCorvUpdateMarker::Remove()
{
	bool bDeleted = false;
	UDrovik_FunctionBPLibrary::BP_DeleteSomething(MarkerPath(), bDeleted);
}
