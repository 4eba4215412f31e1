#pragma once

#include "Containers/UnrealString.h"
#include "Logging/LogVerbosity.h"

#include <atomic>

// A named log category whose verbosity can be lowered at run time, so that its Log lines are suppressed
// while its warnings still go out.
class FLogCategory
{
public:
	FLogCategory(const TCHAR* InName, ELogVerbosity::Type InDefaultVerbosity)
		: Name(InName), Verbosity(InDefaultVerbosity), DefaultVerbosity(InDefaultVerbosity)
	{
	}

	const FString& GetCategoryName() const { return Name; }
	ELogVerbosity::Type GetVerbosity() const { return Verbosity.load(std::memory_order_relaxed); }
	void SetVerbosity(ELogVerbosity::Type NewVerbosity) { Verbosity.store(NewVerbosity, std::memory_order_relaxed); }
	void ResetToDefault() { SetVerbosity(DefaultVerbosity); }
	bool IsSuppressed(ELogVerbosity::Type LineVerbosity) const { return LineVerbosity > GetVerbosity(); }

private:
	FString Name;
	std::atomic<ELogVerbosity::Type> Verbosity;
	ELogVerbosity::Type DefaultVerbosity;
};
