#pragma once

#include "HAL/PlatformFile.h"

// Hands out the one platform file layer.
class FPlatformFileManager
{
public:
	static FPlatformFileManager& Get();
	IPlatformFile& GetPlatformFile() { return PlatformFile; }

private:
	FPlatformFileManager() = default;
	IPlatformFile PlatformFile;
};
