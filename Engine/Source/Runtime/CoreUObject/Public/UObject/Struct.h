#pragma once

#include "Containers/Array.h"
#include "UObject/UnrealType.h"

#include <memory>

// What classes, record types and functions share: a name in a package, an optional base, and an ordered
// list of properties (fields or parameters).
class UStruct
{
public:
	UStruct(FString InPackage, FString InName, FString InCppName, UStruct* InSuperStruct)
		: PackageName(std::move(InPackage)), Name(std::move(InName)), CppName(std::move(InCppName)),
		  SuperStruct(InSuperStruct)
	{
	}
	virtual ~UStruct() = default;
	UStruct(const UStruct&) = delete;
	UStruct& operator=(const UStruct&) = delete;

	const FString& GetName() const { return Name; }
	const FString& GetPackageName() const { return PackageName; }
	// The C++ name, with its engine prefix ("FDownLoadPaths" for the record registered as "DownLoadPaths").
	const FString& GetCppName() const { return CppName; }
	// "/Script/Package.Name"
	FString GetPathName() const { return PackageName + TEXT(".") + Name; }
	UStruct* GetSuperStruct() const { return SuperStruct; }
	void SetSuperStruct(UStruct* NewSuper) { SuperStruct = NewSuper; }
	bool IsChildOf(const UStruct* Other) const;

	// This struct's own properties, in declaration order (the base's are not included).
	const TArray<FProperty*>& GetOwnProperties() const { return PropertyPointers; }
	// Looks in this struct, then in its bases.
	FProperty* FindPropertyByName(const FString& PropertyName) const;

	FProperty* AddProperty(std::unique_ptr<FProperty> Property);

private:
	FString PackageName;
	FString Name;
	FString CppName;
	UStruct* SuperStruct;
	TArray<std::unique_ptr<FProperty>> Properties;
	TArray<FProperty*> PropertyPointers;
};
