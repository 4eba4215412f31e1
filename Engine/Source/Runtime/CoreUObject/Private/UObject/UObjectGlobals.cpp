/*
 * Collects the type records that modules register and turns them into reflected types on demand.
 * The FRegisterCompiledIn constructors only store a path and a build function; lookups by path
 * call that function, and ProcessNewlyLoadedUObjects runs them in bulk and creates the class
 * default objects.
 */
#include "UObject/UObjectGlobals.h"

#include "CompiledInRegistry.h"
#include "UObject/Registration.h"

FCompiledInRegistry& FCompiledInRegistry::Get()
{
	// Created on first use, because registering objects in other source files may run their static
	// initialisers before this file's.
	static FCompiledInRegistry Instance;
	return Instance;
}

namespace
{
FString MakePath(const TCHAR* Package, const TCHAR* Name)
{
	// "/Script/CoreUObject" and "Object" give "/Script/CoreUObject.Object", the form that lookups
	// must pass.
	return FString(Package) + TEXT(".") + Name;
}

template <typename RecordType>
auto FindByPath(const TArray<RecordType>& Records, const FString& PathName) -> decltype(Records[0].Build())
{
	for (const RecordType& Record : Records)
	{
		if (Record.Path.Equals(PathName))
		{
			// Only the matching record is built, so a lookup also works before
			// ProcessNewlyLoadedUObjects has run.
			return Record.Build();
		}
	}
	return nullptr;
}
}

FRegisterCompiledInClass::FRegisterCompiledInClass(const TCHAR* Package, const TCHAR* Name, UClass* (*Build)())
{
	FCompiledInRegistry::Get().Classes.Add({MakePath(Package, Name), Build});
}

FRegisterCompiledInStruct::FRegisterCompiledInStruct(const TCHAR* Package, const TCHAR* Name, UScriptStruct* (*Build)())
{
	FCompiledInRegistry::Get().Structs.Add({MakePath(Package, Name), Build});
}

FRegisterCompiledInEnum::FRegisterCompiledInEnum(const TCHAR* Package, const TCHAR* Name, UEnum* (*Build)())
{
	FCompiledInRegistry::Get().Enums.Add({MakePath(Package, Name), Build});
}

FRegisterCompiledInPackage::FRegisterCompiledInPackage(const TCHAR* Package)
{
	FCompiledInRegistry::Get().Packages.Add(FString(Package));
}

UClass* FindClassByPath(const FString& PathName)
{
	return FindByPath(FCompiledInRegistry::Get().Classes, PathName);
}

UScriptStruct* FindStructByPath(const FString& PathName)
{
	return FindByPath(FCompiledInRegistry::Get().Structs, PathName);
}

UEnum* FindEnumByPath(const FString& PathName)
{
	return FindByPath(FCompiledInRegistry::Get().Enums, PathName);
}

TArray<FString> GetRegisteredPackageNames()
{
	return FCompiledInRegistry::Get().Packages;
}

void ProcessNewlyLoadedUObjects()
{
	FCompiledInRegistry& Registry = FCompiledInRegistry::Get();
	for (const auto& Record : Registry.Enums)
	{
		Record.Build();
	}
	for (const auto& Record : Registry.Structs)
	{
		Record.Build();
	}
	// The position is kept in the registry, so a later call handles only classes added since,
	// whereas the enum and struct loops go through all records again. Num is read on every pass,
	// so classes registered meanwhile are included.
	for (; Registry.ProcessedClasses < Registry.Classes.Num(); ++Registry.ProcessedClasses)
	{
		// Creating the default object runs the class's constructor; an abstract class is built but
		// gets no object.
		Registry.Classes[Registry.ProcessedClasses].Build()->GetDefaultObject();
	}
}
