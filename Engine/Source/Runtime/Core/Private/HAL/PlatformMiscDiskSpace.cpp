/*
 * Reports the total and free bytes of the volume that holds a path, asking an installed query when
 * there is one and statvfs otherwise. Both figures are gathered in locals and copied out last, so
 * a failure leaves the caller's variables untouched.
 */
#include "HAL/PlatformMisc.h"

#include "Misc/Paths.h"

#include <sys/statvfs.h>

namespace
{
FPlatformMisc::FDiskSpaceQuery& DiskSpaceOverride()
{
	static FPlatformMisc::FDiskSpaceQuery Query;
	return Query;
}
}

bool FPlatformMisc::GetDiskTotalAndFreeSpace(const FString& InPath, uint64& TotalNumberOfBytes, uint64& NumberOfFreeBytes)
{
	const FString Full = FPaths::ConvertRelativePathToFull(InPath);
	uint64 Total = 0;
	uint64 Free = 0;
	if (DiskSpaceOverride())
	{
		if (!DiskSpaceOverride()(Full, Total, Free))
		{
			return false;
		}
	}
	else
	{
		struct statvfs Volume;
		if (::statvfs(*Full, &Volume) != 0)
		{
			return false;
		}
		// f_bfree, not f_bavail: the blocks kept back for the superuser count as free too.
		Total = static_cast<uint64>(Volume.f_blocks) * Volume.f_frsize;
		// Block counts are in units of f_frsize: 1000 free blocks of 4096 bytes give 4096000.
		Free = static_cast<uint64>(Volume.f_bfree) * Volume.f_frsize;
	}
	TotalNumberOfBytes = Total;
	NumberOfFreeBytes = Free;
	return true;
}

void FPlatformMisc::OverrideDiskSpaceQuery(FDiskSpaceQuery Query)
{
	DiskSpaceOverride() = std::move(Query);
}
