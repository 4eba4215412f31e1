/*
 * Answers ancestry and property questions by walking from a type up through its bases.
 */
#include "UObject/Struct.h"

bool UStruct::IsChildOf(const UStruct* Other) const
{
	// The walk starts at this type itself, so a type counts as its own child; a null Other gives
	// false.
	for (const UStruct* Struct = this; Struct; Struct = Struct->SuperStruct)
	{
		if (Struct == Other)
		{
			return true;
		}
	}
	return false;
}

FProperty* UStruct::FindPropertyByName(const FString& PropertyName) const
{
	// Nearest type first, so a property hides one of the same name in a base.
	for (const UStruct* Struct = this; Struct; Struct = Struct->SuperStruct)
	{
		for (FProperty* Property : Struct->PropertyPointers)
		{
			if (Property->GetName().Equals(PropertyName))
			{
				return Property;
			}
		}
	}
	return nullptr;
}

FProperty* UStruct::AddProperty(std::unique_ptr<FProperty> Property)
{
	FProperty* Raw = Property.get();
	Properties.Add(std::move(Property));
	PropertyPointers.Add(Raw);
	return Raw;
}
