#pragma once

#include "UObject/Function.h"

#include <memory>

class UObject;

// A reflected class: flags and configuration name (inherited from the base where the class sets none),
// properties, functions, and the class default object, built on first demand by running the constructor.
class UClass : public UStruct
{
public:
	using FClassConstructor = UObject* (*)();

	UClass(FString InPackage, FString InName, FString InCppName, UClass* InSuper, FClassConstructor InConstructor);

	UClass* GetSuperClass() const { return static_cast<UClass*>(GetSuperStruct()); }
	uint32 GetClassFlags() const { return ClassFlags; }
	bool HasAnyClassFlags(uint32 Flags) const { return (ClassFlags & Flags) != 0; }
	bool HasAllClassFlags(uint32 Flags) const { return (ClassFlags & Flags) == Flags; }
	void AddClassFlags(uint32 Flags) { ClassFlags |= Flags; }
	void ClearClassFlags(uint32 Flags) { ClassFlags &= ~Flags; }
	const FString& GetConfigName() const { return ConfigName; }
	void SetConfigName(FString NewConfigName) { ConfigName = std::move(NewConfigName); }

	// This class's own functions, in registration order.
	const TArray<UFunction*>& GetOwnFunctions() const { return FunctionPointers; }
	// Looks in this class first, then in its bases, so a subclass's function of the same name wins.
	UFunction* FindFunctionByName(const FString& FunctionName) const;
	UFunction* AddFunction(std::unique_ptr<UFunction> Function);

	// Constructs a new object of this class (the construction context must be set up by the caller);
	// null for an abstract class.
	UObject* ConstructObject() const { return Constructor ? Constructor() : nullptr; }
	bool IsAbstract() const { return Constructor == nullptr || HasAnyClassFlags(CLASS_Abstract); }

	UObject* GetDefaultObject();
	template <typename T>
	T* GetDefaultObject() { return static_cast<T*>(GetDefaultObject()); }

private:
	uint32 ClassFlags = CLASS_None;
	FString ConfigName;
	FClassConstructor Constructor;
	UObject* DefaultObject = nullptr;
	TArray<std::unique_ptr<UFunction>> Functions;
	TArray<UFunction*> FunctionPointers;
};
