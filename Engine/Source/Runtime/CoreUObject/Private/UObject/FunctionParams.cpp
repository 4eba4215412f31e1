/*
 * Holds the parameter block for a call to a reflected function: raw memory in which each parameter
 * is constructed at its own offset, and destroyed again before the memory goes.
 */
#include "UObject/FunctionParams.h"

#include <cstdio>
#include <cstdlib>
#include <new>

// Size and alignment come from the function, so its layout must be set before this runs; a
// function without parameters still gets one byte.
FFunctionParams::FFunctionParams(const UFunction* InFunction)
	: Function(InFunction),
	  Storage(::operator new(static_cast<size_t>(std::max(InFunction->GetParmsSize(), 1)),
		  std::align_val_t(static_cast<size_t>(InFunction->GetParmsAlignment()))))
{
	for (const FProperty* Parameter : Function->GetOwnProperties())
	{
		Parameter->InitializeValue(Parameter->ContainerPtrToValuePtr(Storage));
	}
}

FFunctionParams::~FFunctionParams()
{
	// Values are destroyed while their memory still exists, and the delete must name the same
	// alignment as the new.
	for (const FProperty* Parameter : Function->GetOwnProperties())
	{
		Parameter->DestroyValue(Parameter->ContainerPtrToValuePtr(Storage));
	}
	::operator delete(Storage, std::align_val_t(static_cast<size_t>(Function->GetParmsAlignment())));
}

const FProperty* FFunctionParams::ValuePtr(const FString& ParameterName) const
{
	for (const FProperty* Parameter : Function->GetOwnProperties())
	{
		if (Parameter->GetName().Equals(ParameterName))
		{
			return Parameter;
		}
	}
	// An unknown name ends the process, so callers never get null back.
	std::fprintf(stderr, "%s has no parameter %s\n", *Function->GetName(), *ParameterName);
	std::abort();
}
