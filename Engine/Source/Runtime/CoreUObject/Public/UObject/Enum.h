#pragma once

#include "Containers/Array.h"
#include "Containers/UnrealString.h"

// A reflected enumeration. An unscoped enum registers its enumerators under their bare names.
class UEnum
{
public:
	enum class ECppForm : uint8
	{
		Regular,    // enum E { A, B }: names registered bare
		Namespaced, // namespace E { enum Type { ... } }
		EnumClass,  // enum class E
	};

	struct FEntry
	{
		FString Name;
		int64 Value;
	};

	UEnum(FString InPackage, FString InName, ECppForm InForm, int32 InUnderlyingSize, TArray<FEntry> InEntries)
		: PackageName(std::move(InPackage)), Name(std::move(InName)), CppForm(InForm), UnderlyingSize(InUnderlyingSize),
		  Entries(std::move(InEntries))
	{
	}

	const FString& GetName() const { return Name; }
	const FString& GetCppName() const { return Name; }
	FString GetPathName() const { return PackageName + TEXT(".") + Name; }
	ECppForm GetCppForm() const { return CppForm; }
	int32 GetUnderlyingSize() const { return UnderlyingSize; }
	int32 NumEnums() const { return Entries.Num(); }
	FString GetNameByIndex(int32 Index) const { return Entries[Index].Name; }
	int64 GetValueByIndex(int32 Index) const { return Entries[Index].Value; }
	// The enumerator's name, or empty for a value that has none.
	FString GetNameByValue(int64 Value) const;
	// Display texts are not registered: the name is all there is.
	bool HasDisplayNames() const { return false; }

private:
	FString PackageName;
	FString Name;
	ECppForm CppForm;
	int32 UnderlyingSize;
	TArray<FEntry> Entries;
};

// The enum object of a reflected enum type, defined by the registration that records it.
template <typename TEnum>
UEnum* StaticEnum();
