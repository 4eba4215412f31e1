/*
 * Creates objects and ties them to their slots in the object array. Class constructors take no
 * arguments, so StaticConstructObject leaves class, outer, name and flags in a thread-local
 * pointer, which the UObject constructor picks up before it claims a slot. The destructor gives
 * the slot back, and from then on weak pointers to the object resolve to null.
 */
#include "UObject/Object.h"

#include "CompiledInRegistry.h"
#include "Logging/LogMacros.h"
#include "UObject/Registration.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/WeakObjectPtr.h"
#include "UObjectArray.h"

#include <cstdio>
#include <cstdlib>

namespace
{
// Set by StaticConstructObject for the UObject constructor at the bottom of the constructor chain.
struct FObjectInitializer
{
	UClass* Class = nullptr;
	UObject* Outer = nullptr;
	FString Name;
	uint32 Flags = RF_NoFlags;
};
// Points into the stack frame of a running StaticConstructObject; one per thread, so constructions
// on different threads do not take each other's values.
thread_local FObjectInitializer* GPendingInitializer = nullptr;

int32 NextNameSuffix()
{
	static int32 Counter = 0;
	return Counter++;
}
}

UClass* UObject::StaticClass()
{
	return GetPrivateStaticClass<UObject>(TEXT("/Script/CoreUObject"), TEXT("Object"), TEXT("UObject"));
}

void UObject::StaticRegisterNatives(FClassBuilder&)
{
}

static FRegisterCompiledInClass GRegisterObjectClass(TEXT("/Script/CoreUObject"), TEXT("Object"), &UObject::StaticClass);

UObject::UObject()
{
	if (FObjectInitializer* Initializer = GPendingInitializer)
	{
		// Cleared at once, so a UObject created directly by a derived constructor does not take
		// over this object's identity.
		GPendingInitializer = nullptr;
		ClassPrivate = Initializer->Class;
		OuterPrivate = Initializer->Outer;
		NamePrivate = Initializer->Name;
		ObjectFlags = Initializer->Flags;
	}
	InternalIndex = FUObjectArray::Get().Allocate(this);
}

UObject::~UObject()
{
	FUObjectArray::Get().Free(InternalIndex);
}

UFunction* UObject::FindFunction(const FString& FunctionName) const
{
	// The class is looked up at run time, so a subclass's function of the same name is found
	// first.
	return ClassPrivate ? ClassPrivate->FindFunctionByName(FunctionName) : nullptr;
}

UFunction* UObject::FindFunctionChecked(const FString& FunctionName) const
{
	UFunction* Function = FindFunction(FunctionName);
	if (!Function)
	{
		std::fprintf(stderr, "Function %s not found on %s\n", *FunctionName, *GetName());
		std::abort();
	}
	return Function;
}

void UObject::ProcessEvent(UFunction* Function, void* Parms)
{
	if (Function)
	{
		Function->Invoke(this, Parms);
	}
}

UWorld* UObject::GetWorld() const
{
	// Passes the question up the chain of outers; this version gives null for an object that has
	// none.
	return OuterPrivate ? OuterPrivate->GetWorld() : nullptr;
}

void UObject::MarkAsGarbage()
{
	// Only sets the flag: the object keeps its memory and slot, but FWeakObjectPtr::Get returns
	// null for it from now on.
	bGarbage = true;
}

UObject* StaticConstructObject(UClass* Class, UObject* Outer, FString Name, uint32 Flags)
{
	if (!Class || Class->IsAbstract())
	{
		return nullptr;
	}
	// The counter is shared by all classes: at 7, an unnamed object of class Door becomes Door_7,
	// and the next unnamed object of whatever class gets 8.
	FObjectInitializer Initializer{Class, Outer,
		Name.IsEmpty() ? Class->GetName() + TEXT("_") + FString::FromInt(NextNameSuffix()) : std::move(Name), Flags};
	// Saved and put back because a constructor may itself construct further objects through this
	// function.
	FObjectInitializer* Previous = GPendingInitializer;
	GPendingInitializer = &Initializer;
	UObject* Object = Class->ConstructObject();
	GPendingInitializer = Previous;
	return Object;
}

FWeakObjectPtr::FWeakObjectPtr(const UObject* Object)
{
	if (Object)
	{
		ObjectIndex = Object->GetUniqueID();
		// Index and serial number together identify the object, since the index alone is reused
		// after it is destroyed.
		ObjectSerialNumber = FUObjectArray::Get().GetSerialNumber(ObjectIndex);
	}
}

UObject* FWeakObjectPtr::Get() const
{
	UObject* Object = FUObjectArray::Get().Resolve(ObjectIndex, ObjectSerialNumber);
	return Object && !Object->IsGarbage() ? Object : nullptr;
}
