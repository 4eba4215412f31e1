#pragma once

#include "UObject/Class.h"
#include "UObject/Function.h"
#include "UObject/UnrealType.h"

#include <gtest/gtest.h>

#include <vector>

// Checks a class's table of reflected functions against the table its design gives: each function's name in
// registration order, its kind, its parameters with their types and passing, and its result.
namespace FunctionTable
{
// How the user interface may use a function.
enum class EKind
{
	Callable,     // native, offered to the user interface as an action
	CallablePure, // native, offered to the user interface as a value without side effects
	Reflected,    // native, invocable by name through the reflection only
	Event,        // declared without a body; the content gives it one and the system raises it by name
};

// How a parameter is passed: by value, by constant value, by constant reference, as an out-parameter, or as
// the result (ReturnValue).
enum class EPass
{
	Value,
	ConstValue,
	ConstRef,
	Out,
	Return,
};

struct FParam
{
	const char* Name;
	const char* CppType;
	EPass Pass;
};

struct FFunction
{
	const char* Name;
	EKind Kind;
	std::vector<FParam> Params;
};

inline uint64 FlagsOf(EPass Pass)
{
	switch (Pass)
	{
	case EPass::Value:
		return CPF_Parm;
	case EPass::ConstValue:
		return CPF_Parm | CPF_ConstParm;
	case EPass::ConstRef:
		return CPF_Parm | CPF_ConstParm | CPF_ReferenceParm;
	case EPass::Out:
		return CPF_Parm | CPF_OutParm | CPF_ReferenceParm;
	case EPass::Return:
		return CPF_Parm | CPF_OutParm | CPF_ReturnParm;
	}
	return CPF_None;
}

// The function flags of a kind; bStatic for the functions of a library, which need no object.
inline uint32 FlagsOf(EKind Kind, bool bStatic)
{
	const uint32 Native = FUNC_Native | FUNC_Public | (bStatic ? FUNC_Static | FUNC_Final : FUNC_None);
	switch (Kind)
	{
	case EKind::Callable:
		return Native | FUNC_BlueprintCallable;
	case EKind::CallablePure:
		return Native | FUNC_BlueprintCallable | FUNC_BlueprintPure;
	case EKind::Reflected:
		return Native;
	case EKind::Event:
		return FUNC_Event | FUNC_BlueprintEvent | FUNC_Public;
	}
	return FUNC_None;
}

inline void ExpectTable(const UClass* Class, const std::vector<FFunction>& Table, bool bStatic)
{
	const TArray<UFunction*>& Functions = Class->GetOwnFunctions();
	ASSERT_EQ(Functions.Num(), static_cast<int32>(Table.size()));
	for (std::size_t Index = 0; Index < Table.size(); ++Index)
	{
		const FFunction& Expected = Table[Index];
		const UFunction* Function = Functions[static_cast<int32>(Index)];
		ASSERT_EQ(Function->GetName().ToStdString(), Expected.Name) << "function " << Index;
		EXPECT_EQ(Class->FindFunctionByName(Expected.Name), Function) << Expected.Name << " is found by its name";

		bool bHasOut = false;
		const TArray<FProperty*>& Params = Function->GetOwnProperties();
		ASSERT_EQ(Params.Num(), static_cast<int32>(Expected.Params.size())) << Expected.Name;
		for (std::size_t Param = 0; Param < Expected.Params.size(); ++Param)
		{
			const FParam& Want = Expected.Params[Param];
			const FProperty* Got = Params[static_cast<int32>(Param)];
			EXPECT_EQ(Got->GetName().ToStdString(), Want.Name) << Expected.Name << " parameter " << Param;
			EXPECT_EQ(Got->GetCPPType().ToStdString(), Want.CppType) << Expected.Name << "." << Want.Name;
			EXPECT_EQ(Got->GetPropertyFlags(), FlagsOf(Want.Pass)) << Expected.Name << "." << Want.Name;
			bHasOut |= Want.Pass == EPass::Out || Want.Pass == EPass::Return;
		}
		const uint32 Flags = FlagsOf(Expected.Kind, bStatic) | (bHasOut ? FUNC_HasOutParms : FUNC_None);
		EXPECT_EQ(Function->GetFunctionFlags(), Flags) << Expected.Name;
		EXPECT_EQ(Function->GetNativeFunc() != nullptr, Expected.Kind != EKind::Event) << Expected.Name;
	}
}
}
