#pragma once

#include "CoreTypes.h"

// The project-name global: a fixed buffer defined by the application's primary module (or by a test
// program) as static data. The project directory is built from it.
extern TCHAR GInternalProjectName[64];

#define IMPLEMENT_APPLICATION(ModuleName, ProjectName) TCHAR GInternalProjectName[64] = TEXT(ProjectName);

struct FApp
{
	static const TCHAR* GetProjectName() { return GInternalProjectName; }
};
