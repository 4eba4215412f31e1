#pragma once

#include "CoreMinimal.h"
#include "UObject/UnrealType.h"

class UObject;

// The console launcher's way into the system, the one the application's content has: functions called by
// name through the reflection when the system offers them to the user interface, and state read by name
// from the properties the user interface may see. A name that is not offered is reported on standard
// error and reads as false, 0 or empty, so a mismatch shows instead of passing unnoticed.
class FUserInterfaceAccess
{
public:
	explicit FUserInterfaceAccess(UObject* InTarget) : Target(InTarget) {}

	// Calls a callable function without parameters; false when the target offers none of that name.
	bool Call(const TCHAR* FunctionName) const;
	// As Call, for a callable function with a boolean result; false (the call not made) when there is no
	// such function.
	bool CallForBool(const TCHAR* FunctionName, bool& OutResult) const;

	bool ReadBool(const TCHAR* PropertyName) const;
	int32 ReadInt(const TCHAR* PropertyName) const;
	FString ReadString(const TCHAR* PropertyName) const;

private:
	// The value of a visible property of that kind, or null.
	const void* FindVisibleValue(const TCHAR* PropertyName, EPropertyKind Kind) const;

	UObject* Target;
};
