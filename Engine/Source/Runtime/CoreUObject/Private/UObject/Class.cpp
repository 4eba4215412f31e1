/*
 * Sets up reflected classes, resolves their functions by name through the base chain, and creates
 * the class default object on first demand.
 */
#include "UObject/Class.h"

#include "UObject/UObjectGlobals.h"

namespace
{
// Class settings a class takes over from its base unless it says otherwise.
constexpr uint32 InheritedClassFlags = CLASS_Transient | CLASS_NotPlaceable | CLASS_Config;
}

UClass::UClass(FString InPackage, FString InName, FString InCppName, UClass* InSuper, FClassConstructor InConstructor)
	: UStruct(std::move(InPackage), std::move(InName), std::move(InCppName), InSuper), Constructor(InConstructor)
{
	ClassFlags = CLASS_Native;
	if (InSuper)
	{
		// Only the masked flags pass down, so CLASS_Abstract on a base does not make its
		// subclasses abstract.
		ClassFlags |= InSuper->ClassFlags & InheritedClassFlags;
		ConfigName = InSuper->ConfigName;
	}
}

UFunction* UClass::FindFunctionByName(const FString& FunctionName) const
{
	for (const UClass* Class = this; Class; Class = Class->GetSuperClass())
	{
		for (UFunction* Function : Class->FunctionPointers)
		{
			if (Function->GetName().Equals(FunctionName))
			{
				return Function;
			}
		}
	}
	return nullptr;
}

UFunction* UClass::AddFunction(std::unique_ptr<UFunction> Function)
{
	// Taken before the move below, which leaves Function empty; the array of unique pointers owns
	// the function and the raw array only lists it.
	UFunction* Raw = Function.get();
	Functions.Add(std::move(Function));
	FunctionPointers.Add(Raw);
	return Raw;
}

UObject* UClass::GetDefaultObject()
{
	if (!DefaultObject && !IsAbstract())
	{
		// DefaultObject is set only once the constructor has returned. An abstract class is
		// skipped and keeps returning null.
		DefaultObject = StaticConstructObject(this, nullptr, FString(TEXT("Default__")) + GetName(), RF_ClassDefaultObject);
	}
	return DefaultObject;
}
