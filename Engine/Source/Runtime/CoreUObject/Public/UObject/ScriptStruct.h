#pragma once

#include "UObject/Struct.h"

// A reflected record type: a plain value type whose reflected construction gives its declared defaults
// and whose reflected copy and destruction are the type's own deep copy and release.
class UScriptStruct : public UStruct
{
public:
	UScriptStruct(FString InPackage, FString InName, FString InCppName, UScriptStruct* InSuper, const FTypeOps& InOps,
		uint32 InFlags)
		: UStruct(std::move(InPackage), std::move(InName), std::move(InCppName), InSuper), Ops(InOps), StructFlags(InFlags)
	{
	}

	int32 GetStructureSize() const { return static_cast<int32>(Ops.Size); }
	uint32 GetStructFlags() const { return StructFlags; }
	void InitializeStruct(void* Dest) const { Ops.Construct(Dest); }
	void DestroyStruct(void* Dest) const { Ops.Destruct(Dest); }
	void CopyScriptStruct(void* Dest, const void* Source) const { Ops.Copy(Dest, Source); }

private:
	const FTypeOps& Ops;
	uint32 StructFlags;
};
