#pragma once

#include "UObject/Function.h"

// A parameter block for calling a reflected function by name: every parameter constructed to its
// default, readable and writable by name, released afterwards.
class FFunctionParams
{
public:
	explicit FFunctionParams(const UFunction* InFunction);
	~FFunctionParams();
	FFunctionParams(const FFunctionParams&) = delete;
	FFunctionParams& operator=(const FFunctionParams&) = delete;

	void* GetData() { return Storage; }

	// The parameter of that name (the result is "ReturnValue"); T must be its declared type.
	template <typename T>
	T& Get(const FString& ParameterName)
	{
		return *ValuePtr(ParameterName)->ContainerPtrToValuePtr<T>(Storage);
	}

private:
	const FProperty* ValuePtr(const FString& ParameterName) const;

	const UFunction* Function;
	void* Storage;
};
