#pragma once

#include "UObject/Object.h"
#include "UObject/ScriptStruct.h"

#include <cstdlib>

// Makes an object of Class (T or a class derived from it) under Outer, running its constructor chain.
UObject* StaticConstructObject(UClass* Class, UObject* Outer, FString Name, uint32 Flags);

template <typename T>
T* NewObject(UObject* Outer = nullptr, UClass* Class = T::StaticClass(), FString Name = FString(), uint32 Flags = RF_NoFlags)
{
	if (!Class || !Class->IsChildOf(T::StaticClass()))
	{
		return nullptr;
	}
	return static_cast<T*>(StaticConstructObject(Class, Outer, std::move(Name), Flags));
}

template <typename T>
T* Cast(UObject* Object)
{
	return Object && Object->IsA<T>() ? static_cast<T*>(Object) : nullptr;
}

template <typename T>
T* GetMutableDefault()
{
	return static_cast<T*>(T::StaticClass()->GetDefaultObject());
}

// Classes, record types and enums that a module has registered, found by path ("/Script/Package.Name").
UClass* FindClassByPath(const FString& PathName);
class UScriptStruct;
UScriptStruct* FindStructByPath(const FString& PathName);
class UEnum;
UEnum* FindEnumByPath(const FString& PathName);
// The compiled-in packages, in registration order.
TArray<FString> GetRegisteredPackageNames();

// Builds every registered type and each class's default object, running the constructors. The engine
// calls it once at start-up; later calls only build what was registered since.
void ProcessNewlyLoadedUObjects();
