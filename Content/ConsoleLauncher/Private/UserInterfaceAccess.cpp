/*
 * Reaches the target object by name through reflection, letting through only what is flagged for
 * Blueprint use. Call and CallForBool have FindCallable check the function's signature, then run
 * it with ProcessEvent on a parameter block built for that function. The three readers share
 * FindVisibleValue and cast the address it returns to the type of the kind they asked for.
 */
#include "UserInterfaceAccess.h"

#include "UObject/FunctionParams.h"
#include "UObject/Object.h"

#include <cstdio>

namespace
{
const FString ReturnValueName(TEXT("ReturnValue"));

// A function the user interface may call whose parameters are exactly the given result (or none).
UFunction* FindCallable(const UObject* Target, const TCHAR* FunctionName, bool bWantsBoolResult)
{
	UFunction* Function = Target->FindFunction(FunctionName);
	if (!Function || !Function->HasAnyFunctionFlags(FUNC_BlueprintCallable))
	{
		std::fprintf(stderr, "corvessa: the game instance offers the user interface no function %s\n", FunctionName);
		return nullptr;
	}
	const FProperty* Result = Function->GetReturnProperty();
	const int32 Expected = bWantsBoolResult ? 1 : 0;
	// A return value counts among the function's own properties, so a function with a result and
	// no arguments has 1 and one with neither has 0. A bool function with one argument has 2 and
	// is refused, because the callers here fill in no arguments.
	if (Function->GetOwnProperties().Num() != Expected ||
		(bWantsBoolResult && (!Result || Result->GetKind() != EPropertyKind::Bool)))
	{
		std::fprintf(stderr, "corvessa: %s does not have the parameters the launcher expects\n", FunctionName);
		return nullptr;
	}
	return Function;
}
}

bool FUserInterfaceAccess::Call(const TCHAR* FunctionName) const
{
	UFunction* Function = FindCallable(Target, FunctionName, false);
	if (!Function)
	{
		return false;
	}
	FFunctionParams Params(Function);
	Target->ProcessEvent(Function, Params.GetData());
	return true;
}

bool FUserInterfaceAccess::CallForBool(const TCHAR* FunctionName, bool& OutResult) const
{
	UFunction* Function = FindCallable(Target, FunctionName, true);
	if (!Function)
	{
		return false;
	}
	FFunctionParams Params(Function);
	Target->ProcessEvent(Function, Params.GetData());
	// The result is read back from the parameter block after the call. OutResult is written only
	// here, so a refused function leaves the caller's value as it was.
	OutResult = Params.Get<bool>(ReturnValueName);
	return true;
}

// The kind check is what makes the readers' casts valid. The pointer leads into Target itself, so
// it must not outlive that object; the readers copy the value out at once.
const void* FUserInterfaceAccess::FindVisibleValue(const TCHAR* PropertyName, EPropertyKind Kind) const
{
	const FProperty* Property = Target->GetClass()->FindPropertyByName(PropertyName);
	if (!Property || !Property->HasAnyPropertyFlags(CPF_BlueprintVisible) ||
		Property->GetKind() != Kind)
	{
		std::fprintf(stderr, "corvessa: the game instance shows the user interface no property %s of that type\n",
			PropertyName);
		return nullptr;
	}
	return Property->ContainerPtrToValuePtr(static_cast<const void*>(Target));
}

bool FUserInterfaceAccess::ReadBool(const TCHAR* PropertyName) const
{
	const void* Value = FindVisibleValue(PropertyName, EPropertyKind::Bool);
	return Value && *static_cast<const bool*>(Value);
}

int32 FUserInterfaceAccess::ReadInt(const TCHAR* PropertyName) const
{
	const void* Value = FindVisibleValue(PropertyName, EPropertyKind::Int);
	return Value ? *static_cast<const int32*>(Value) : 0;
}

FString FUserInterfaceAccess::ReadString(const TCHAR* PropertyName) const
{
	const void* Value = FindVisibleValue(PropertyName, EPropertyKind::Str);
	return Value ? *static_cast<const FString*>(Value) : FString();
}
