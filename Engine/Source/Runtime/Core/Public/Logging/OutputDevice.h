#pragma once

#include "Containers/UnrealString.h"
#include "Logging/LogVerbosity.h"

// Receives every log line that its category lets through. Serialize may be called from any thread, but
// never from two at once (the log serialises the calls).
class FOutputDevice
{
public:
	virtual ~FOutputDevice() = default;
	virtual void Serialize(const TCHAR* Message, ELogVerbosity::Type Verbosity, const FString& Category) = 0;
};
