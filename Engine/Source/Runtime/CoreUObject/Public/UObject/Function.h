#pragma once

#include "UObject/Struct.h"

class UObject;

// A reflected function: its flags, its parameters in order (a result is the last one, "ReturnValue"),
// each at its offset in a parameter block of ParmsSize bytes, and the native entry that reads the block,
// calls the function and writes the result and out-parameters back. An event has no native entry in the
// class that declares it; a subclass gives it a body by registering a function of the same name.
class UFunction : public UStruct
{
public:
	using FNativeFuncPtr = void (*)(UObject* Context, void* Parms);

	UFunction(FString InOwnerPackage, FString InName, uint32 InFlags, FNativeFuncPtr InNative)
		: UStruct(std::move(InOwnerPackage), std::move(InName), FString(), nullptr), FunctionFlags(InFlags), Native(InNative)
	{
	}

	uint32 GetFunctionFlags() const { return FunctionFlags; }
	bool HasAnyFunctionFlags(uint32 Flags) const { return (FunctionFlags & Flags) != 0; }
	bool HasAllFunctionFlags(uint32 Flags) const { return (FunctionFlags & Flags) == Flags; }
	FNativeFuncPtr GetNativeFunc() const { return Native; }
	int32 GetParmsSize() const { return ParmsSize; }
	int32 GetParmsAlignment() const { return ParmsAlignment; }
	FProperty* GetReturnProperty() const;

	// Runs the native entry on a parameter block; a function without one does nothing.
	void Invoke(UObject* Context, void* Parms) const
	{
		if (Native)
		{
			Native(Context, Parms);
		}
	}

	void SetParmsLayout(int32 InSize, int32 InAlignment)
	{
		ParmsSize = InSize;
		ParmsAlignment = InAlignment;
	}
	void AddFunctionFlags(uint32 Flags) { FunctionFlags |= Flags; }

private:
	uint32 FunctionFlags;
	FNativeFuncPtr Native;
	int32 ParmsSize = 0;
	int32 ParmsAlignment = 1;
};
