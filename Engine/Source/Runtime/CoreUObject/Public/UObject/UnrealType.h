#pragma once

#include "Containers/UnrealString.h"
#include "UObject/ObjectMacros.h"
#include "UObject/TypeOps.h"

#include <memory>

class UClass;
class UEnum;
class UScriptStruct;

enum class EPropertyKind : uint8
{
	Bool,
	Byte,
	Int,
	Enum,
	Str,
	Array,
	Struct,
	Object,
};

// One reflected field or parameter: its name, kind, flags and place inside its container (an object, a
// struct value or a parameter block), with the operations to make, copy and release its value.
class FProperty
{
public:
	FProperty(FString InName, EPropertyKind InKind, const FTypeOps& InOps, int32 InOffset, uint64 InFlags)
		: Name(std::move(InName)), Kind(InKind), Ops(&InOps), Offset(InOffset), PropertyFlags(InFlags)
	{
	}

	const FString& GetName() const { return Name; }
	EPropertyKind GetKind() const { return Kind; }
	int32 GetOffset() const { return Offset; }
	int32 GetSize() const { return static_cast<int32>(Ops->Size); }
	int32 GetAlignment() const { return static_cast<int32>(Ops->Alignment); }
	uint64 GetPropertyFlags() const { return PropertyFlags; }
	bool HasAnyPropertyFlags(uint64 Flags) const { return (PropertyFlags & Flags) != 0; }
	bool HasAllPropertyFlags(uint64 Flags) const { return (PropertyFlags & Flags) == Flags; }

	// The C++ type as it is declared, e.g. "TArray<FString>" or "ELocalDown_Asset_Type".
	FString GetCPPType() const;

	// Kind details: the element of a list, the record type of a struct field, the class an object
	// reference points to, the enum of an enum field.
	const FProperty* GetInner() const { return Inner.get(); }
	UScriptStruct* GetStruct() const { return Struct; }
	UClass* GetPropertyClass() const { return PropertyClass; }
	UEnum* GetEnum() const { return Enum; }

	void* ContainerPtrToValuePtr(void* Container) const { return static_cast<char*>(Container) + Offset; }
	const void* ContainerPtrToValuePtr(const void* Container) const { return static_cast<const char*>(Container) + Offset; }
	template <typename T>
	T* ContainerPtrToValuePtr(void* Container) const { return static_cast<T*>(ContainerPtrToValuePtr(Container)); }
	template <typename T>
	const T* ContainerPtrToValuePtr(const void* Container) const { return static_cast<const T*>(ContainerPtrToValuePtr(Container)); }

	void InitializeValue(void* Dest) const { Ops->Construct(Dest); }
	void DestroyValue(void* Dest) const { Ops->Destruct(Dest); }
	void CopyCompleteValue(void* Dest, const void* Source) const { Ops->Copy(Dest, Source); }

	// Filled in by the registration records.
	std::unique_ptr<FProperty> Inner;
	UScriptStruct* Struct = nullptr;
	UClass* PropertyClass = nullptr;
	UEnum* Enum = nullptr;

private:
	FString Name;
	EPropertyKind Kind;
	const FTypeOps* Ops;
	int32 Offset;
	uint64 PropertyFlags;
};
