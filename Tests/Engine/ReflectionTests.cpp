/*
 * Declares a small enum, struct and two classes, registers them under one script package and then
 * reaches them through reflection alone. The macros and the StaticRegisterNatives bodies feed the
 * registry; the tests look types up by path or static accessor, read and write fields through
 * properties, and call functions by name through parameter blocks. The derived class exists to
 * show what is inherited and how an event finds a subclass body. Names, flags and order in the
 * registration code are what the tests compare, so the two must change together.
 */
#include "UObject/FunctionParams.h"
#include "UObject/Registration.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/WeakObjectPtr.h"

#include <gtest/gtest.h>

namespace
{
// The uint8 base keeps the enum at one byte, the size the enum test expects.
enum ETestKind : uint8
{
	Kind_A,
	Kind_B,
};

struct FTestRecord
{
	DECLARE_STRUCT(FTestRecord)
	FString Name;
	// A default other than zero shows that the constructor ran and the memory was not just
	// cleared.
	int32 Count = -1;
	// Its elements live outside the struct, so a bytewise copy would share them and the deep-copy
	// test would notice.
	TArray<FString> Tags;
};

class UTestBase : public UObject
{
	DECLARE_CLASS(UTestBase, UObject)
public:
	int32 Counter = 7;
	FString Label = "base";
	ETestKind Kind = Kind_B;
	TArray<FTestRecord> Records;
	TArray<int32> Received;

	// B is a const reference on purpose: reflection must mark it as a const reference parameter
	// while still taking its value from the block.
	static int32 Add(int32 A, const int32& B) { return A + B; }
	// The two non-const references are outputs. For In = "p" the block must come back with "p1"
	// and "p2" in Out and true in bFound.
	static void Split(FString In, TArray<FString>& Out, bool& bFound)
	{
		Out.Add(In + "1");
		Out.Add(In + "2");
		bFound = true;
	}
	int32 Bump(int32 By)
	{
		Counter += By;
		return Counter;
	}
	// Raiser of an event that subclasses may implement.
	void RaiseProgress(int32 All, int32 Current)
	{
		// The block packs the arguments in the order in which the event declares them. The
		// function is looked up by name on the object itself, so a subclass that registers
		// "OnProgress" is found from this base method.
		TParamBlock<int32, int32> Parms(All, Current);
		ProcessEvent(FindFunctionChecked("OnProgress"), Parms.GetData());
	}

private:
	// Private, yet it can be registered, because StaticRegisterNatives is a member and may form
	// the pointer to it.
	bool bSecret = false;
};

class UTestDerived : public UTestBase
{
	DECLARE_CLASS(UTestDerived, UTestBase)
public:
	// Changes an inherited field, so the default object of this class can be told from that of its
	// base.
	UTestDerived() { Label = "derived"; }
	// The C++ name plays no part in the dispatch; the name given at registration ties this body to
	// the event.
	void HandleProgress(int32 All, int32 Current)
	{
		Received.Add(All);
		Received.Add(Current);
	}
};
}

IMPLEMENT_PACKAGE(ReflectionTests, "/Script/ReflectionTests")
IMPLEMENT_ENUM(ETestKind, "/Script/ReflectionTests", UEnum::ECppForm::Regular, {"Kind_A", 0}, {"Kind_B", 1})
IMPLEMENT_STRUCT(FTestRecord, "/Script/ReflectionTests", "TestRecord", STRUCT_Native | STRUCT_BlueprintType)
void FTestRecord::StaticRegisterNatives(FStructBuilder& Builder)
{
	Builder.Property(TEXT("Name"), &FTestRecord::Name, CPF_Edit | CPF_BlueprintVisible)
		.Property(TEXT("Count"), &FTestRecord::Count, CPF_Edit | CPF_BlueprintVisible)
		.Property(TEXT("Tags"), &FTestRecord::Tags, CPF_Edit | CPF_BlueprintVisible);
}
IMPLEMENT_CLASS(UTestBase, "/Script/ReflectionTests", "TestBase")
void UTestBase::StaticRegisterNatives(FClassBuilder& Builder)
{
	// Function takes static and member functions alike, with one name per parameter in declaration
	// order and none for the result. Event declares a signature without a body. The Transient flag
	// is set here alone, so finding it on the derived class proves inheritance.
	Builder.ClassFlags(CLASS_Transient)
		.Property(TEXT("Counter"), &UTestBase::Counter, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
		.Property(TEXT("Label"), &UTestBase::Label, CPF_BlueprintVisible)
		.Property(TEXT("Kind"), &UTestBase::Kind, CPF_None)
		.Property(TEXT("Records"), &UTestBase::Records, CPF_None)
		.Property(TEXT("bSecret"), &UTestBase::bSecret, CPF_NativeAccessSpecifierPrivate)
		.Function<&UTestBase::Add>(TEXT("Add"), FUNC_BlueprintCallable | FUNC_BlueprintPure, {TEXT("A"), TEXT("B")})
		.Function<&UTestBase::Split>(TEXT("Split"), FUNC_BlueprintCallable, {TEXT("In"), TEXT("Out"), TEXT("bFound")})
		.Function<&UTestBase::Bump>(TEXT("Bump"), FUNC_None, {TEXT("By")})
		.Event<int32, int32>(TEXT("OnProgress"), FUNC_None, {TEXT("All"), TEXT("Current")});
}
IMPLEMENT_CLASS(UTestDerived, "/Script/ReflectionTests", "TestDerived")
void UTestDerived::StaticRegisterNatives(FClassBuilder& Builder)
{
	// Registered under the name of the base's event, with the same parameters in the same order,
	// so the block that RaiseProgress builds fits this function.
	Builder.Function<&UTestDerived::HandleProgress>(TEXT("OnProgress"), FUNC_None, {TEXT("All"), TEXT("Current")});
}

TEST(ReflectionTest, ClassesAreFoundByPathWithTheirBaseAndInheritedFlags)
{
	ProcessNewlyLoadedUObjects();
	// The path is the package name, a dot and the registered name, which has no U prefix.
	UClass* Derived = FindClassByPath("/Script/ReflectionTests.TestDerived");
	ASSERT_EQ(Derived, UTestDerived::StaticClass());
	EXPECT_EQ(Derived->GetSuperClass(), UTestBase::StaticClass());
	EXPECT_TRUE(Derived->HasAnyClassFlags(CLASS_Transient)) << "class settings come from the base";
	EXPECT_EQ(Derived->GetDefaultObject<UTestDerived>()->Label.ToStdString(), "derived");
	EXPECT_TRUE(Derived->GetDefaultObject()->IsTemplate());
	EXPECT_TRUE(GetRegisteredPackageNames().Contains(FString("/Script/ReflectionTests")));
}

TEST(ReflectionTest, PropertiesDescribeTypeOffsetAndAccess)
{
	UTestBase* Object = NewObject<UTestBase>();
	struct FCase
	{
		const char* Name;
		const char* CppType;
		uint64 Flags;
	};
	const FCase Cases[] = {
		{"Counter", "int32", CPF_BlueprintVisible | CPF_BlueprintReadOnly},
		{"Label", "FString", CPF_BlueprintVisible},
		{"Kind", "ETestKind", CPF_None},
		{"Records", "TArray<FTestRecord>", CPF_None},
		{"bSecret", "bool", CPF_NativeAccessSpecifierPrivate},
	};
	// Flags are compared for equality, so a flag too many fails as well as one too few.
	for (const FCase& Case : Cases)
	{
		const FProperty* Property = UTestBase::StaticClass()->FindPropertyByName(Case.Name);
		ASSERT_NE(Property, nullptr) << Case.Name;
		EXPECT_EQ(Property->GetCPPType().ToStdString(), Case.CppType) << Case.Name;
		EXPECT_EQ(Property->GetPropertyFlags(), Case.Flags) << Case.Name;
	}
	// The write goes through the offset stored in the property and is read back through the C++
	// field, which proves that the offset is right.
	const FProperty* Label = UTestBase::StaticClass()->FindPropertyByName("Label");
	*Label->ContainerPtrToValuePtr<FString>(Object) = "set through reflection";
	EXPECT_EQ(Object->Label.ToStdString(), "set through reflection");
	delete Object;
}

TEST(ReflectionTest, StructConstructsDefaultsAndCopiesDeeply)
{
	UScriptStruct* Struct = FindStructByPath("/Script/ReflectionTests.TestRecord");
	ASSERT_EQ(Struct, FTestRecord::StaticStruct());
	// Raw aligned storage: no constructor runs until InitializeStruct and no destructor unless
	// DestroyStruct is called, so the two must be paired for A and B.
	alignas(FTestRecord) unsigned char A[sizeof(FTestRecord)];
	alignas(FTestRecord) unsigned char B[sizeof(FTestRecord)];
	Struct->InitializeStruct(A);
	Struct->InitializeStruct(B);
	auto& First = *reinterpret_cast<FTestRecord*>(A);
	EXPECT_EQ(First.Count, -1);
	First.Tags.Add("x");
	// The destination comes first. B was initialised beforehand because copying assigns to a live
	// object, whose string and array must already be valid.
	Struct->CopyScriptStruct(B, A);
	// Altering the source after the copy exposes shared storage: B must still hold "x".
	First.Tags[0] = "changed";
	EXPECT_EQ(reinterpret_cast<FTestRecord*>(B)->Tags[0].ToStdString(), "x");
	Struct->DestroyStruct(A);
	Struct->DestroyStruct(B);
}

TEST(ReflectionTest, EnumRegistersBareNamesInOneByte)
{
	UEnum* Enum = StaticEnum<ETestKind>();
	// Just the two listed entries count; no closing entry is added on its own.
	EXPECT_EQ(Enum->NumEnums(), 2);
	EXPECT_EQ(Enum->GetNameByValue(1).ToStdString(), "Kind_B");
	EXPECT_EQ(Enum->GetUnderlyingSize(), 1);
	EXPECT_FALSE(Enum->HasDisplayNames());
}

TEST(ReflectionTest, CallByNameWritesResultAndOutParametersBack)
{
	// Add and Split are static, so the class default object serves as the target and no instance
	// has to be made.
	UObject* Default = UTestBase::StaticClass()->GetDefaultObject();
	UFunction* Add = Default->FindFunction("Add");
	ASSERT_NE(Add, nullptr);
	EXPECT_TRUE(Add->HasAllFunctionFlags(FUNC_Static | FUNC_Final | FUNC_Native | FUNC_Public | FUNC_BlueprintPure));
	// A, B and the result make three properties, in that order, so index 1 below is B.
	ASSERT_EQ(Add->GetOwnProperties().Num(), 3);
	EXPECT_TRUE(Add->GetOwnProperties()[1]->HasAllPropertyFlags(CPF_ConstParm | CPF_ReferenceParm));
	EXPECT_EQ(Add->GetReturnProperty()->GetName().ToStdString(), "ReturnValue");
	FFunctionParams AddParams(Add);
	AddParams.Get<int32>("A") = 2;
	AddParams.Get<int32>("B") = 40;
	Default->ProcessEvent(Add, AddParams.GetData());
	// The result travels back in the same block as the arguments, under the name "ReturnValue": 2
	// + 40 = 42.
	EXPECT_EQ(AddParams.Get<int32>("ReturnValue"), 42);

	UFunction* Split = Default->FindFunction("Split");
	EXPECT_TRUE(Split->HasAnyFunctionFlags(FUNC_HasOutParms));
	FFunctionParams SplitParams(Split);
	SplitParams.Get<FString>("In") = "p";
	Default->ProcessEvent(Split, SplitParams.GetData());
	EXPECT_EQ(SplitParams.Get<TArray<FString>>("Out").Num(), 2);
	EXPECT_TRUE(SplitParams.Get<bool>("bFound"));

	// Bump changes its object, so it runs on a fresh instance and leaves the default object at 7.
	// Here 7 + 3 gives 10.
	UTestBase* Object = NewObject<UTestBase>();
	FFunctionParams BumpParams(Object->FindFunction("Bump"));
	BumpParams.Get<int32>("By") = 3;
	Object->ProcessEvent(Object->FindFunction("Bump"), BumpParams.GetData());
	EXPECT_EQ(Object->Counter, 10);
	delete Object;
}

TEST(ReflectionTest, EventRunsTheSubclassBodyAndIsSilentWithoutOne)
{
	UTestBase* Base = NewObject<UTestBase>();
	// The base declares the event without a body, so raising it must do nothing rather than fail.
	Base->RaiseProgress(5, 1);
	EXPECT_TRUE(Base->Received.IsEmpty());

	// The second argument picks the class to build, while the pointer type stays that of the base.
	// RaiseProgress must therefore choose by the object's real class.
	UTestBase* Derived = NewObject<UTestBase>(nullptr, UTestDerived::StaticClass());
	ASSERT_NE(Derived, nullptr);
	EXPECT_EQ(Derived->GetClass(), UTestDerived::StaticClass());
	Derived->RaiseProgress(5, 1);
	EXPECT_EQ(Derived->Received, (TArray<int32>{5, 1}));
	delete Base;
	delete Derived;
}

TEST(ReflectionTest, WeakPointerEmptiesWhenObjectDiesOrIsGarbage)
{
	UTestBase* Object = NewObject<UTestBase>();
	TWeakObjectPtr<UTestBase> Weak(Object);
	EXPECT_EQ(Weak.Get(), Object);
	Object->MarkAsGarbage();
	// The memory is still allocated here; being marked as garbage is enough to empty the pointer.
	EXPECT_FALSE(Weak.IsValid());

	UTestBase* Second = NewObject<UTestBase>();
	TWeakObjectPtr<UTestBase> SecondWeak(Second);
	delete Second;
	UTestBase* Reused = NewObject<UTestBase>(); // may take the freed slot
	// If Reused got the place of Second, a check of the address or slot alone would accept it as
	// the old object.
	EXPECT_FALSE(SecondWeak.IsValid());
	delete Reused;
	delete Object;
}
