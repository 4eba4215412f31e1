/*
 * Spells out a property's C++ type from its kind and the type object that goes with it.
 */
#include "UObject/UnrealType.h"

#include "UObject/Class.h"
#include "UObject/Enum.h"
#include "UObject/ScriptStruct.h"

FString FProperty::GetCPPType() const
{
	switch (Kind)
	{
	case EPropertyKind::Bool: return TEXT("bool");
	case EPropertyKind::Byte: return TEXT("uint8");
	case EPropertyKind::Int: return TEXT("int32");
	case EPropertyKind::Enum: return Enum->GetCppName();
	case EPropertyKind::Str: return TEXT("FString");
	// Recurses into the element type, so an array of UObject pointers gives "TArray<UObject*>".
	case EPropertyKind::Array: return FString(TEXT("TArray<")) + Inner->GetCPPType() + TEXT(">");
	case EPropertyKind::Struct: return Struct->GetCppName();
	case EPropertyKind::Object: return PropertyClass->GetCppName() + TEXT("*");
	}
	// Reached only when Kind holds none of the values listed above.
	return FString();
}
