#pragma once

#include "Containers/UnrealString.h"
#include "UObject/Class.h"
#include "UObject/ObjectMacros.h"

class UWorld;

// Base of every reflected object. It knows its class, outer and name, is listed in the object array
// (which weak pointers resolve against), and can find and run its class's functions by name.
class UObject
{
public:
	using ThisClass = UObject;
	static UClass* StaticClass();
	static void StaticRegisterNatives(FClassBuilder& Builder);

	// Objects are made with NewObject, which sets up class, outer and name for this constructor.
	UObject();
	virtual ~UObject();
	UObject(const UObject&) = delete;
	UObject& operator=(const UObject&) = delete;

	UClass* GetClass() const { return ClassPrivate; }
	UObject* GetOuter() const { return OuterPrivate; }
	const FString& GetName() const { return NamePrivate; }
	bool HasAnyFlags(uint32 Flags) const { return (ObjectFlags & Flags) != 0; }
	bool IsTemplate() const { return HasAnyFlags(RF_ClassDefaultObject); }
	int32 GetUniqueID() const { return InternalIndex; }

	bool IsA(const UClass* SomeBase) const { return ClassPrivate && ClassPrivate->IsChildOf(SomeBase); }
	template <typename T>
	bool IsA() const { return IsA(T::StaticClass()); }

	// The function of that name in the object's class or its bases, the most derived first; null when none.
	UFunction* FindFunction(const FString& FunctionName) const;
	// As FindFunction, for names the class is known to declare; a missing one is a programming error.
	UFunction* FindFunctionChecked(const FString& FunctionName) const;

	// Runs the function on this object with a parameter block laid out as the function's parameters.
	// Synchronous: a body that the class or a subclass gives has finished when this returns; a function
	// without a body does nothing.
	virtual void ProcessEvent(UFunction* Function, void* Parms);

	virtual UWorld* GetWorld() const;

	// Marks the object as dead: weak pointers to it stop resolving at once. Its owner deletes it later.
	void MarkAsGarbage();
	bool IsGarbage() const { return bGarbage; }

private:
	UClass* ClassPrivate = nullptr;
	UObject* OuterPrivate = nullptr;
	FString NamePrivate;
	uint32 ObjectFlags = RF_NoFlags;
	int32 InternalIndex = INDEX_NONE;
	bool bGarbage = false;
};
