#pragma once

#include "UObject/Object.h"

// Base of classes that only hold static functions for the user interface; only their default object exists.
class UBlueprintFunctionLibrary : public UObject
{
	DECLARE_CLASS(UBlueprintFunctionLibrary, UObject)
};
