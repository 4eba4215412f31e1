/*
 * Turns C++ types, member pointers and function signatures into reflection records. The IMPLEMENT_
 * macros define a type's accessor (StaticClass, StaticStruct or StaticEnum) and register its
 * address; the first call of a class or record accessor creates the object and runs the type's
 * StaticRegisterNatives with a builder. The builder describes fields through MakeProperty, which
 * calls the accessors of the types it meets, so building one type can build others on the way. For
 * functions, AddParameters records the same TParamLayout offsets that TNativeEntry later reads, so
 * the two must keep deriving them from one signature.
 */
#pragma once

// The stand-in for generated reflection code: each module's registration source uses these records and
// builders to describe its classes, record types and enums once, at static initialisation.

#include "Containers/Array.h"
#include "UObject/Class.h"
#include "UObject/Enum.h"
#include "UObject/ParamLayout.h"
#include "UObject/ScriptStruct.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <type_traits>

class UObject;

// A parameter's name in a function record, with flags the C++ signature cannot carry (a by-value parameter
// declared const, say).
struct FParamName
{
	// Left implicit so that a name list can mix plain names with pairs, as in {TEXT("A"),
	// {TEXT("B"), CPF_ConstParm}}.
	FParamName(const TCHAR* InName, uint64 InExtraFlags = CPF_None) : Name(InName), ExtraFlags(InExtraFlags) {}

	// Borrowed, not copied: the text must last until AddParameters makes an FString of it, which a
	// string literal does.
	const TCHAR* Name;
	uint64 ExtraFlags;
};

namespace CorvReflection
{
template <typename T>
concept HasStaticStruct = requires { T::StaticStruct(); };
template <typename T>
concept HasStaticClass = requires { T::StaticClass(); };

template <typename T>
struct TIsArray : std::false_type
{
};
template <typename T>
struct TIsArray<TArray<T>> : std::true_type
{
	using Element = T;
};

// A property describing a value of C++ type T at Offset in its container.
template <typename T>
std::unique_ptr<FProperty> MakeProperty(FString Name, int32 Offset, uint64 Flags)
{
	// Ops is a function-local static, one per T, so the pointer that the property keeps to it
	// stays valid.
	const FTypeOps& Ops = FTypeOps::Of<T>();
	if constexpr (std::is_same_v<T, bool>)
	{
		return std::make_unique<FProperty>(std::move(Name), EPropertyKind::Bool, Ops, Offset, Flags);
	}
	else if constexpr (std::is_same_v<T, uint8>)
	{
		// The tests match exact types, so an enum stored in a uint8 is not taken here and reaches
		// the enum branch below.
		return std::make_unique<FProperty>(std::move(Name), EPropertyKind::Byte, Ops, Offset, Flags);
	}
	else if constexpr (std::is_same_v<T, int32>)
	{
		return std::make_unique<FProperty>(std::move(Name), EPropertyKind::Int, Ops, Offset, Flags);
	}
	else if constexpr (std::is_enum_v<T>)
	{
		auto Property = std::make_unique<FProperty>(std::move(Name), EPropertyKind::Enum, Ops, Offset, Flags);
		// The accessor makes the enum on first use, so the order in which modules register their
		// types does not matter here.
		Property->Enum = StaticEnum<T>();
		return Property;
	}
	else if constexpr (std::is_same_v<T, FString>)
	{
		return std::make_unique<FProperty>(std::move(Name), EPropertyKind::Str, Ops, Offset, Flags);
	}
	else if constexpr (TIsArray<T>::value)
	{
		auto Property = std::make_unique<FProperty>(std::move(Name), EPropertyKind::Array, Ops, Offset, Flags);
		// The element property has no name and offset 0, because its container is the element
		// itself. The call recurses: TArray<TArray<int32>> gives an Array whose Inner is an Array
		// whose Inner is an Int.
		Property->Inner = MakeProperty<typename TIsArray<T>::Element>(FString(), 0, CPF_None);
		return Property;
	}
	else if constexpr (std::is_pointer_v<T> && HasStaticClass<std::remove_pointer_t<T>>)
	{
		auto Property = std::make_unique<FProperty>(std::move(Name), EPropertyKind::Object, Ops, Offset, Flags);
		// This may build the other class now, or return one whose recording is still under way, so
		// rely on the pointer here and not on its properties. The class must be complete at this
		// point: a mere forward declaration fails HasStaticClass and ends at the static_assert
		// below.
		Property->PropertyClass = std::remove_pointer_t<T>::StaticClass();
		return Property;
	}
	else
	{
		static_assert(HasStaticStruct<T>, "type cannot be reflected");
		auto Property = std::make_unique<FProperty>(std::move(Name), EPropertyKind::Struct, Ops, Offset, Flags);
		Property->Struct = T::StaticStruct();
		return Property;
	}
}

// Offset of a data member, taken from its member pointer.
template <typename Container, typename Member>
int32 OffsetOf(Member Container::*Pointer)
{
	// No Container is constructed; the bytes just give an aligned address to measure from. For an
	// inherited member, &Derived::Field has the type of a pointer into the base that declares it,
	// so Container is that base and the offset counts from its start.
	alignas(Container) static unsigned char Storage[sizeof(Container)];
	const Container* Object = reinterpret_cast<const Container*>(Storage);
	return static_cast<int32>(reinterpret_cast<const unsigned char*>(&(Object->*Pointer)) - Storage);
}

// How a parameter is passed, and the flags that tell the user interface so.
template <typename Param>
constexpr uint64 ParamFlags()
{
	// const FString& gives Parm, ConstParm and ReferenceParm; FString& gives Parm, OutParm and
	// ReferenceParm; FString gives Parm alone. A by-value const is not part of a function's type,
	// so it cannot be seen here and has to come through FParamName's extra flags.
	if constexpr (std::is_lvalue_reference_v<Param>)
	{
		return std::is_const_v<std::remove_reference_t<Param>> ? (CPF_Parm | CPF_ConstParm | CPF_ReferenceParm)
															   : (CPF_Parm | CPF_OutParm | CPF_ReferenceParm);
	}
	return CPF_Parm;
}

// A block holds values, so a const FString& parameter is stored as an FString.
template <typename Param>
using TStored = std::remove_cvref_t<Param>;

// Left undefined, so a pointer that matches no specialisation below, such as one to a noexcept
// function, fails to compile.
template <typename Function>
struct TFunctionTraits;
// Matches free functions and static member functions alike; a void Class is how later code tells
// that no object is needed.
template <typename Ret, typename... Params>
struct TFunctionTraits<Ret (*)(Params...)>
{
	using Class = void;
	using Return = Ret;
	using ParamList = std::tuple<Params...>;
};
template <typename C, typename Ret, typename... Params>
struct TFunctionTraits<Ret (C::*)(Params...)>
{
	using Class = C;
	using Return = Ret;
	using ParamList = std::tuple<Params...>;
};
template <typename C, typename Ret, typename... Params>
struct TFunctionTraits<Ret (C::*)(Params...) const>
{
	using Class = C;
	using Return = Ret;
	using ParamList = std::tuple<Params...>;
};

template <typename Ret, typename ParamTuple>
struct TLayoutFor;
// The result takes the slot after the last parameter. For bool(uint8, int32) the offsets are 0, 4
// and 8, and the end at 9 is rounded up to a size of 12. Ret is used as written, so a function has
// to return by value.
template <typename Ret, typename... Params>
struct TLayoutFor<Ret, std::tuple<Params...>>
{
	using Type = TParamLayout<TStored<Params>..., Ret>;
};
// A void result needs its own case, since void has no size or alignment to lay out.
template <typename... Params>
struct TLayoutFor<void, std::tuple<Params...>>
{
	using Type = TParamLayout<TStored<Params>...>;
};

// The native entry of a function: reads each parameter from the block, calls the function with
// references into the block (so out-parameters land there), and stores the result last.
template <auto FunctionPointer>
struct TNativeEntry
{
	using Traits = TFunctionTraits<decltype(FunctionPointer)>;
	using Layout = typename TLayoutFor<typename Traits::Return, typename Traits::ParamList>::Type;

	// Parms must follow Layout and hold constructed values in every slot, the result's included:
	// parameters are read as live objects and the result is assigned, not constructed.
	static void Exec(UObject* Context, void* Parms)
	{
		Call(Context, static_cast<unsigned char*>(Parms),
			std::make_index_sequence<std::tuple_size_v<typename Traits::ParamList>>{});
	}

private:
	template <size_t Index>
	static auto& Arg(unsigned char* Parms)
	{
		using Stored = TStored<std::tuple_element_t<Index, typename Traits::ParamList>>;
		// Yields an lvalue inside the block, so a by-value parameter is copied from it while a
		// reference parameter binds to the block's own value.
		return *std::launder(reinterpret_cast<Stored*>(Parms + Layout::Offsets[Index]));
	}

	template <size_t... Indices>
	static void Call(UObject* Context, unsigned char* Parms, std::index_sequence<Indices...>)
	{
		using Ret = typename Traits::Return;
		// Parameters use indices 0 to N-1, so N is the result's slot: 2 for a function of two
		// parameters.
		constexpr size_t ReturnIndex = sizeof...(Indices);
		if constexpr (std::is_void_v<typename Traits::Class>)
		{
			(void)Context;
			if constexpr (std::is_void_v<Ret>)
				FunctionPointer(Arg<Indices>(Parms)...);
			else
				*std::launder(reinterpret_cast<Ret*>(Parms + Layout::Offsets[ReturnIndex])) = FunctionPointer(Arg<Indices>(Parms)...);
		}
		else
		{
			// An unchecked downcast: Context must point to an object of Class or of a class
			// derived from it.
			auto* Self = static_cast<typename Traits::Class*>(Context);
			if constexpr (std::is_void_v<Ret>)
				(Self->*FunctionPointer)(Arg<Indices>(Parms)...);
			else
				*std::launder(reinterpret_cast<Ret*>(Parms + Layout::Offsets[ReturnIndex])) = (Self->*FunctionPointer)(Arg<Indices>(Parms)...);
		}
	}
};

// Adds the parameters of a parameter list (and a result, unless void) to a function record.
template <typename Ret, typename... Params>
void AddParameters(UFunction& Function, std::initializer_list<FParamName> Names, std::tuple<Params...>*)
{
	using Layout = typename TLayoutFor<Ret, std::tuple<Params...>>::Type;
	// The names are indexed by parameter position below, so a short list would be read past its
	// end. A mismatch is a mistake in the registration source and stops the program when the class
	// is built.
	if (Names.size() != sizeof...(Params))
	{
		std::fprintf(stderr, "%s: %zu parameter names for %zu parameters\n", *Function.GetName(), Names.size(), sizeof...(Params));
		std::abort();
	}
	// Shared by the name, the offset and the result. The comma fold runs left to right, so Index
	// follows declaration order and afterwards equals the parameter count, which is the result's
	// slot.
	size_t Index = 0;
	bool bHasOut = false;
	[[maybe_unused]] const auto AddOne = [&]<typename Param>() {
		const FParamName& Name = Names.begin()[Index];
		const uint64 Flags = ParamFlags<Param>() | Name.ExtraFlags;
		Function.AddProperty(MakeProperty<TStored<Param>>(FString(Name.Name), static_cast<int32>(Layout::Offsets[Index]), Flags));
		bHasOut |= (Flags & CPF_OutParm) != 0;
		++Index;
	};
	(AddOne.template operator()<Params>(), ...);
	if constexpr (!std::is_void_v<Ret>)
	{
		// The result is flagged as an out-parameter too, so a function that returns a value gets
		// FUNC_HasOutParms even when it takes no parameters.
		Function.AddProperty(MakeProperty<Ret>(FString(TEXT("ReturnValue")), static_cast<int32>(Layout::Offsets[Index]),
			CPF_Parm | CPF_OutParm | CPF_ReturnParm));
		bHasOut = true;
	}
	if (bHasOut)
	{
		Function.AddFunctionFlags(FUNC_HasOutParms);
	}
	// The size includes the tail padding, so it is the full amount of storage a caller's block
	// needs.
	Function.SetParmsLayout(static_cast<int32>(Layout::Size), static_cast<int32>(Layout::Alignment));
}
}

// Records one class's properties and functions.
class FClassBuilder
{
public:
	explicit FClassBuilder(UClass& InClass) : Class(InClass) {}

	FClassBuilder& ClassFlags(uint32 Flags)
	{
		Class.AddClassFlags(Flags);
		return *this;
	}
	FClassBuilder& ClearClassFlags(uint32 Flags)
	{
		Class.ClearClassFlags(Flags);
		return *this;
	}
	FClassBuilder& Config(const TCHAR* ConfigName)
	{
		Class.SetConfigName(FString(ConfigName));
		Class.AddClassFlags(CLASS_Config);
		return *this;
	}

	// The registered name is independent of the C++ member's name; nothing checks one against the
	// other.
	template <typename Container, typename Member>
	FClassBuilder& Property(const TCHAR* Name, Member Container::*Pointer, uint64 Flags)
	{
		Class.AddProperty(CorvReflection::MakeProperty<Member>(FString(Name), CorvReflection::OffsetOf(Pointer), Flags));
		return *this;
	}

	// A native function; its parameters are read from the function's own signature, named in order.
	template <auto FunctionPointer>
	FClassBuilder& Function(const TCHAR* Name, uint32 Flags, std::initializer_list<FParamName> ParameterNames = {})
	{
		using Traits = CorvReflection::TFunctionTraits<decltype(FunctionPointer)>;
		// Static functions are recognised by the void Class of their traits, so callers need not
		// pass FUNC_Static themselves.
		const uint32 Kind = std::is_void_v<typename Traits::Class> ? (FUNC_Static | FUNC_Final) : FUNC_None;
		// The function is a template argument, so each one gets its own Exec with a common plain
		// signature and no stored state.
		auto Record = std::make_unique<UFunction>(Class.GetPackageName(), FString(Name),
			Flags | Kind | FUNC_Native | PublicUnlessPrivate(Flags), &CorvReflection::TNativeEntry<FunctionPointer>::Exec);
		// The null pointer just carries the parameter types for deduction and is not dereferenced.
		// This has to come before the move below, which leaves Record empty.
		CorvReflection::AddParameters<typename Traits::Return>(*Record, ParameterNames,
			static_cast<typename Traits::ParamList*>(nullptr));
		Class.AddFunction(std::move(Record));
		return *this;
	}

	// An event: declared with its parameters, without a body. A subclass gives it one by registering a
	// function of the same name and parameters.
	template <typename... Params>
	FClassBuilder& Event(const TCHAR* Name, uint32 Flags, std::initializer_list<FParamName> ParameterNames = {})
	{
		// With no C++ signature to read, the parameter types are given explicitly, as in
		// Event<int32, const FString&>(...). The entry is null and FUNC_Native is not added.
		auto Record = std::make_unique<UFunction>(Class.GetPackageName(), FString(Name),
			Flags | FUNC_Event | FUNC_BlueprintEvent | PublicUnlessPrivate(Flags), nullptr);
		// Ret is void, so an event gets no "ReturnValue"; a reference parameter that is not const
		// still counts as an out-parameter.
		CorvReflection::AddParameters<void>(*Record, ParameterNames, static_cast<std::tuple<Params...>*>(nullptr));
		Class.AddFunction(std::move(Record));
		return *this;
	}

private:
	// A function not marked private is recorded as public even when the caller names neither.
	static uint32 PublicUnlessPrivate(uint32 Flags) { return (Flags & FUNC_Private) ? FUNC_None : FUNC_Public; }

	UClass& Class;
};

// Records one record type's base and fields.
class FStructBuilder
{
public:
	explicit FStructBuilder(UScriptStruct& InStruct) : Struct(InStruct) {}

	// The record type is created without a base, so a derived one has to name its base here for
	// inherited fields to be found.
	FStructBuilder& Super(UScriptStruct* SuperStruct)
	{
		Struct.SetSuperStruct(SuperStruct);
		return *this;
	}
	template <typename Container, typename Member>
	FStructBuilder& Property(const TCHAR* Name, Member Container::*Pointer, uint64 Flags)
	{
		Struct.AddProperty(CorvReflection::MakeProperty<Member>(FString(Name), CorvReflection::OffsetOf(Pointer), Flags));
		return *this;
	}

private:
	UScriptStruct& Struct;
};

// Builds a class object once, on first demand. The object is published before its properties and
// functions are recorded, so classes whose properties point at each other can be built.
template <typename T>
UClass* GetPrivateStaticClass(const TCHAR* Package, const TCHAR* Name, const TCHAR* CppName)
{
	// A plain pointer tested by hand, because StaticClass can be entered again for the same T
	// while the builder runs and must then return the published object. Doing all the work in the
	// static's initialiser would re-enter that initialiser, which C++ does not allow.
	static UClass* Class = nullptr;
	if (!Class)
	{
		UClass* Super = nullptr;
		// UObject declares no Super, so the climb through the bases ends there.
		if constexpr (!std::is_same_v<T, UObject>)
		{
			Super = T::Super::StaticClass();
		}
		UClass::FClassConstructor Constructor = nullptr;
		// An abstract class cannot be created with new, so its constructor pointer stays null.
		if constexpr (!std::is_abstract_v<T>)
		{
			Constructor = []() -> UObject* { return new T(); };
		}
		// The assignment must stay ahead of StaticRegisterNatives; otherwise a property that leads
		// back to T would find Class still null and start a second build.
		Class = new UClass(FString(Package), FString(Name), FString(CppName), Super, Constructor);
		FClassBuilder Builder(*Class);
		T::StaticRegisterNatives(Builder);
	}
	return Class;
}

template <typename T>
UScriptStruct* GetPrivateStaticStruct(const TCHAR* Package, const TCHAR* Name, const TCHAR* CppName, uint32 Flags)
{
	static UScriptStruct* Struct = nullptr;
	if (!Struct)
	{
		// The base is null for now and is filled in by the builder's Super call. Publishing comes
		// first here too, so a record holding a TArray of itself resolves to this same object.
		Struct = new UScriptStruct(FString(Package), FString(Name), FString(CppName), nullptr, FTypeOps::Of<T>(), Flags);
		FStructBuilder Builder(*Struct);
		T::StaticRegisterNatives(Builder);
	}
	return Struct;
}

// Static-initialisation records: the module hands each type's path and builder to the engine.
struct FRegisterCompiledInClass
{
	// Takes the accessor rather than a finished class, so registering does not itself require the
	// class to be built first.
	FRegisterCompiledInClass(const TCHAR* Package, const TCHAR* Name, UClass* (*Build)());
};
struct FRegisterCompiledInStruct
{
	FRegisterCompiledInStruct(const TCHAR* Package, const TCHAR* Name, UScriptStruct* (*Build)());
};
struct FRegisterCompiledInEnum
{
	FRegisterCompiledInEnum(const TCHAR* Package, const TCHAR* Name, UEnum* (*Build)());
};
struct FRegisterCompiledInPackage
{
	explicit FRegisterCompiledInPackage(const TCHAR* Package);
};

// Use it once per class, in a source file, as it defines StaticClass. TClass is pasted into a
// variable name, so it must be unqualified; Package and RegisteredName must be string literals for
// TEXT.
#define IMPLEMENT_CLASS(TClass, Package, RegisteredName)                                          \
	UClass* TClass::StaticClass()                                                                 \
	{                                                                                             \
		return GetPrivateStaticClass<TClass>(TEXT(Package), TEXT(RegisteredName), TEXT(#TClass)); \
	}                                                                                             \
	static FRegisterCompiledInClass GRegisterClass_##TClass(TEXT(Package), TEXT(RegisteredName), &TClass::StaticClass);

#define IMPLEMENT_STRUCT(TStruct, Package, RegisteredName, Flags)                                         \
	UScriptStruct* TStruct::StaticStruct()                                                                \
	{                                                                                                     \
		return GetPrivateStaticStruct<TStruct>(TEXT(Package), TEXT(RegisteredName), TEXT(#TStruct), Flags); \
	}                                                                                                     \
	static FRegisterCompiledInStruct GRegisterStruct_##TStruct(TEXT(Package), TEXT(RegisteredName), &TStruct::StaticStruct);

// IMPLEMENT_ENUM(EName, "/Script/Package", UEnum::ECppForm::Regular, {"A", 0}, {"B", 1})
#define IMPLEMENT_ENUM(TEnum, Package, CppForm, ...)                                                  \
	template <>                                                                                       \
	UEnum* StaticEnum<TEnum>()                                                                        \
	{                                                                                                 \
		static UEnum Enum(FString(TEXT(Package)), FString(TEXT(#TEnum)), CppForm, sizeof(TEnum), {__VA_ARGS__}); \
		return &Enum;                                                                                 \
	}                                                                                                 \
	static FRegisterCompiledInEnum GRegisterEnum_##TEnum(TEXT(Package), TEXT(#TEnum), &StaticEnum<TEnum>);

// Name serves just to make the variable's name unique; the registered path is Package.
#define IMPLEMENT_PACKAGE(Name, Package) static FRegisterCompiledInPackage GRegisterPackage_##Name(TEXT(Package));
