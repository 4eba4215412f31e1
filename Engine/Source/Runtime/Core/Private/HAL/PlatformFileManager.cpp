/*
 * Hands out one process-wide manager, built on the first call.
 */
#include "HAL/PlatformFileManager.h"

FPlatformFileManager& FPlatformFileManager::Get()
{
	static FPlatformFileManager Manager;
	return Manager;
}
