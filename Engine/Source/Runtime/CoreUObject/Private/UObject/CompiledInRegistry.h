#pragma once

#include "Containers/Array.h"
#include "Containers/UnrealString.h"

class UClass;
class UScriptStruct;
class UEnum;

// The records that modules hand over at static initialisation: for each type its path and the function
// that builds it on first demand.
class FCompiledInRegistry
{
public:
	static FCompiledInRegistry& Get();

	struct FClassRecord
	{
		FString Path;
		UClass* (*Build)();
	};
	struct FStructRecord
	{
		FString Path;
		UScriptStruct* (*Build)();
	};
	struct FEnumRecord
	{
		FString Path;
		UEnum* (*Build)();
	};

	TArray<FString> Packages;
	TArray<FClassRecord> Classes;
	TArray<FStructRecord> Structs;
	TArray<FEnumRecord> Enums;
	int32 ProcessedClasses = 0;
};
