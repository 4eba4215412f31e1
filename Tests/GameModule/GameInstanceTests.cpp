/*
 * Checks the game instance class of this module from outside: its constructed defaults, what Init
 * leaves behind, how its events reach handler bodies, its two path getters, and the reflection
 * data of the module's classes. The fixture first writes the bucket endpoint into the config and
 * then runs class registration, since the expected base URLs begin with that endpoint. A recording
 * subclass registers its own methods under the event names, so raising an event on it runs a body
 * that stores what it was handed, and the tests compare those records. Private state is read
 * through reflection by property name.
 */
#include "Components/CapsuleComponent.h"
#include "Camera/CameraComponent.h"
#include "Engine/World.h"
#include "LogCapture.h"
#include "Misc/App.h"
#include "Misc/ConfigCacheIni.h"
#include "Modules/ModuleManager.h"
#include "TestProject.h"
#include "UObject/Registration.h"
#include "UObject/UObjectGlobals.h"
#include "corv_GameInstance.h"
#include "corv_GameModeBase.h"
#include "corv_HUD.h"
#include "corv_Pawn.h"
#include "corv_PlayerController.h"

#include <gtest/gtest.h>

namespace
{
// A content subclass that gives the three events bodies and records what they saw.
class UEventRecordingGameInstance : public Ucorv_GameInstance
{
	// Pairs with IMPLEMENT_CLASS and StaticRegisterNatives below, which give the class its path
	// and its event bodies.
	DECLARE_CLASS(UEventRecordingGameInstance, Ucorv_GameInstance)

public:
	// The base constructor leaves the version empty, so a non-empty start value is needed to tell
	// "Init replaced it" from "Init did not touch it".
	UEventRecordingGameInstance() { Corv_Version_Num = "content default"; }

	// Takes its snapshots while Init is still running. The test compares them with the values
	// after Init and so learns which steps come before the event and which after it.
	void OnInit()
	{
		// G_Down_URL is registered with private access, so a subclass cannot name it; the lookup
		// by name gives the property, and that finds the value inside this object.
		const FProperty* Url = GetClass()->FindPropertyByName("G_Down_URL");
		UrlSeenAtInit = *Url->ContainerPtrToValuePtr<FString>(this);
		VersionSeenAtInit = Corv_Version_Num;
	}
	// Registered as ReceiveInit below. The flag staying false is how a test sees that this event
	// was not raised.
	void OnReceiveInit() { bBaseStartUpRan = true; }
	// A row holds the arguments in parameter order: raising the event with (4, 1) appends {4, 1}.
	void OnProgram(const int32& AllNum, const int32& currentNum) { ProgramRows.push_back({AllNum, currentNum}); }
	void OnAssets(const int32& AllNum, const int32& currentNum, const int32& current_company, const int32& All_company)
	{
		// Changing a counter inside the handler does not change what the handler was handed.
		Down_Load_Num = 999;
		// The row is built after the write above on purpose. If AllNum still referred to the
		// member, the first row of the event test would begin with 999 and not with 5.
		AssetRows.push_back({AllNum, currentNum, current_company, All_company});
	}

	bool bBaseStartUpRan = false;
	// Both snapshots stay empty until BP_Init is raised, so an event that does not arrive fails
	// the comparison as well.
	FString UrlSeenAtInit;
	FString VersionSeenAtInit;
	// Rows are appended in the order the events arrive, so comparing the whole vector checks
	// count, order and values together.
	std::vector<std::vector<int32>> ProgramRows;
	std::vector<std::vector<int32>> AssetRows;
};

// Reads the private base URL of an instance, plain or recording. The pointer must not be null and
// the property must keep this exact name, because the chain dereferences each result without a
// check.
FString BaseUrlOf(const Ucorv_GameInstance* GameInstance)
{
	return *GameInstance->GetClass()->FindPropertyByName("G_Down_URL")->ContainerPtrToValuePtr<FString>(GameInstance);
}

// GoogleTest builds a new fixture object for each test, so the project folder and the log capture
// are not shared between tests.
class GameInstanceTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// The config system has to stand before GConfig is used in the next statement.
		FConfigCacheIni::InitializeConfigSystem();
		// Stored under the section named after the class path. The value ends in a slash, and the
		// expected URLs append "Fennrow/Windows/" or "Wexmoor/Windows/" directly to it.
		GConfig->SetString(TEXT("/Script/corvessa.corv_GameInstance"), TEXT("BucketEndpoint"),
			TEXT("https://bucket.example.test/"), GGameIni);
		// Comes after the endpoint is set, so that class registration and the objects it creates
		// find the value in place.
		ProcessNewlyLoadedUObjects();
	}

	// Members are constructed before SetUp runs, so the project and the log capture already exist
	// when the config is initialised.
	FTestProject Project;
	FLogCapture Log;
};
}

// The class gets a package path apart from /Script/corvessa, which keeps it out of the module's
// own classes.
IMPLEMENT_CLASS(UEventRecordingGameInstance, "/Script/GameModuleTests", "EventRecordingGameInstance")
void UEventRecordingGameInstance::StaticRegisterNatives(FClassBuilder& Builder)
{
	// The registered names are the event names, not the C++ method names. That is the link by
	// which BP_Init on a recording instance arrives in OnInit; a misspelt name would leave the
	// record empty.
	Builder.Function<&ThisClass::OnInit>(TEXT("BP_Init"), FUNC_Event | FUNC_BlueprintEvent)
		.Function<&ThisClass::OnReceiveInit>(TEXT("ReceiveInit"), FUNC_Event | FUNC_BlueprintEvent)
		.Function<&ThisClass::OnProgram>(TEXT("BP_Refresh_Down_Loading_program"), FUNC_Event | FUNC_BlueprintEvent,
			{TEXT("AllNum"), TEXT("currentNum")})
		.Function<&ThisClass::OnAssets>(TEXT("BP_Refresh_Down_Loading_assets"), FUNC_Event | FUNC_BlueprintEvent,
			{TEXT("AllNum"), TEXT("currentNum"), TEXT("current_company"), TEXT("All_company")});
}

TEST_F(GameInstanceTest, ConstructionSetsTheDefaults)
{
	auto* GameInstance = NewObject<Ucorv_GameInstance>();
	// The counters begin at -1, which differs from the 0 that the start of a download phase
	// writes, so "not started" and "started with nothing" can be told apart.
	EXPECT_EQ(GameInstance->Down_Load_Num, -1);
	EXPECT_EQ(GameInstance->Down_Load_current_Num, -1);
	EXPECT_EQ(GameInstance->Down_Load_Company, -1);
	EXPECT_EQ(GameInstance->Down_Load_current_Company, -1);
	// The six flags are joined by "or", so the check fails as soon as one of them is true, though
	// the message does not tell which.
	EXPECT_FALSE(GameInstance->Down_timer_out || GameInstance->Down_space_no_enough || GameInstance->Down_start ||
		GameInstance->Down_Load_Asset_isok || GameInstance->Down_Load_necessary_Asset_isok ||
		GameInstance->Down_Load_program_isok);
	EXPECT_TRUE(GameInstance->DownLoadUrl.IsEmpty() && GameInstance->Downsavepath.IsEmpty());
	EXPECT_TRUE(GameInstance->Corv_Version_Num.IsEmpty());
	// The constructor already sets a base URL from the configured endpoint; Init later changes its
	// "Fennrow" part to "Wexmoor".
	EXPECT_EQ(BaseUrlOf(GameInstance).ToStdString(), "https://bucket.example.test/Fennrow/Windows/");
	delete GameInstance;
}

TEST_F(GameInstanceTest, InitWithoutAStoredPackageList)
{
	auto* GameInstance = NewObject<UEventRecordingGameInstance>(nullptr, UEventRecordingGameInstance::StaticClass());
	// No package list was written to the project folder beforehand, so this covers the branch
	// where the stored version cannot be read.
	GameInstance->Init();
	EXPECT_EQ(GameInstance->UrlSeenAtInit.ToStdString(), "https://bucket.example.test/Fennrow/Windows/")
		<< "BP_Init runs before the base URL is chosen";
	EXPECT_EQ(GameInstance->VersionSeenAtInit.ToStdString(), "content default");
	EXPECT_EQ(BaseUrlOf(GameInstance).ToStdString(), "https://bucket.example.test/Wexmoor/Windows/");
	EXPECT_TRUE(GameInstance->Corv_Version_Num.IsEmpty()) << "a content default is replaced";
	EXPECT_FALSE(GameInstance->bBaseStartUpRan) << "the base's own start-up is not run";
	// The whole vector is compared, so Init must try to read one JSON file here and log that miss
	// once.
	EXPECT_EQ(Log.MessagesContaining("JsonReaders::"), std::vector<std::string>{"JsonReaders:: MeshInfoJson IsNot Find!!!"});
	delete GameInstance;
}

TEST_F(GameInstanceTest, InitReadsTheStoredVersionAndChangesNothingElse)
{
	// Has to be written before Init, which reads the version from it. The list also holds one
	// entry, so the test can see that Init does not queue it.
	FTestProject::WriteFile(Project.Path("Saved/Config/Down/package_down.json"),
		R"({"version_number":"1.0.3a","List":[{"Down_Url":"a","Down_save_path":"b"}]})");
	auto* GameInstance = NewObject<UEventRecordingGameInstance>(nullptr, UEventRecordingGameInstance::StaticClass());
	GameInstance->Init();
	EXPECT_EQ(GameInstance->Corv_Version_Num.ToStdString(), "1.0.3a");
	// The entry's "a" and "b" did not reach the two queues: reading the version starts no download
	// work.
	EXPECT_TRUE(GameInstance->DownLoadUrl.IsEmpty() && GameInstance->Downsavepath.IsEmpty());
	EXPECT_EQ(GameInstance->Down_Load_Num, -1);
	EXPECT_FALSE(GameInstance->Down_start || GameInstance->Down_Load_program_isok);
	EXPECT_TRUE(GameInstance->ProgramRows.empty() && GameInstance->AssetRows.empty());
	delete GameInstance;
}

TEST_F(GameInstanceTest, EventsHandTheContentValuesInParameterOrder)
{
	auto* GameInstance = NewObject<UEventRecordingGameInstance>(nullptr, UEventRecordingGameInstance::StaticClass());
	GameInstance->Down_Load_Num = 5;
	GameInstance->BP_Refresh_Down_Loading_assets(GameInstance->Down_Load_Num, 2, 1, 3);
	// The handler of the first call left the counter at 999, so this call hands over 999 as its
	// first argument.
	GameInstance->BP_Refresh_Down_Loading_assets(GameInstance->Down_Load_Num, 3, 1, 3);
	GameInstance->BP_Refresh_Down_Loading_program(4, 1);
	GameInstance->Down_Load_Num = 6;
	GameInstance->BP_Refresh_Down_Loading_assets(GameInstance->Down_Load_Num, 3, 1, 3);
	// Traced: 5 goes in and the handler sets 999; 999 goes in next; then the test sets 6 and that
	// goes in. The other three columns come straight from the literals.
	EXPECT_EQ(GameInstance->AssetRows, (std::vector<std::vector<int32>>{{5, 2, 1, 3}, {999, 3, 1, 3}, {6, 3, 1, 3}}));
	EXPECT_EQ(GameInstance->ProgramRows, (std::vector<std::vector<int32>>{{4, 1}}));

	// The module's own class declares the events without bodies: raising them does nothing.
	auto* Plain = NewObject<Ucorv_GameInstance>();
	// Nothing is compared afterwards; the test passes when both calls return.
	Plain->BP_Init();
	Plain->BP_Refresh_Down_Loading_program(1, 1);
	delete Plain;
	delete GameInstance;
}

TEST_F(GameInstanceTest, PathsAreRelativeToTheProjectDirectory)
{
	auto* GameInstance = NewObject<Ucorv_GameInstance>();
	EXPECT_EQ(GameInstance->G_Project_path().ToStdString(), "../../../corvessa/Saved/project/Wexmoor/Brannoch/");
	EXPECT_EQ(GameInstance->G_Project_path_3D().ToStdString(), "../../../corvessa/Saved/project/");
	// Asking for a path must only compute it: neither getter may create the folder.
	EXPECT_FALSE(FTestProject::Exists(Project.Path("Saved/project")));
	delete GameInstance;
}

TEST_F(GameInstanceTest, GameInstancePropertiesAreRegisteredWithTheirAccess)
{
	// Shorthands for the flag sets of the table below. Public or private access is a flag of its
	// own and is added to each row.
	constexpr uint64 UI = CPF_BlueprintVisible;
	constexpr uint64 RO = CPF_BlueprintVisible | CPF_BlueprintReadOnly;
	constexpr uint64 Edit = CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly;
	constexpr uint64 Pub = CPF_NativeAccessSpecifierPublic;
	constexpr uint64 Priv = CPF_NativeAccessSpecifierPrivate;
	struct FCase
	{
		const char* Name;
		const char* Type;
		uint64 Flags;
	};
	// The rows stand in declaration order and must match the class one for one, so a property
	// added to the class needs a row at the same position.
	const FCase Cases[] = {
		{"DownLoadUrl", "TArray<FString>", Pub | UI},
		{"Downsavepath", "TArray<FString>", Pub | UI},
		{"Down_Company_Queue", "TArray<FDownloadQueueInfo>", Pub},
		{"Down_timer_out", "bool", Pub | RO},
		{"Down_space_no_enough", "bool", Pub | RO},
		{"Down_install_error", "bool", Pub | RO},
		{"Down_test", "bool", Priv},
		{"G_Down_URL", "FString", Priv},
		{"G_Save_Local_Down_Datas", "TArray<FDownLoadPaths>", Priv},
		{"DownloadActors_Save", "TArray<ABackStage_Down_Asset*>", Priv},
		{"Down_Load_Num", "int32", Pub | Edit},
		{"Down_Load_current_Num", "int32", Pub | Edit},
		{"Down_Load_Company", "int32", Pub | Edit},
		{"Down_Load_current_Company", "int32", Pub | Edit},
		{"Corv_Version_Num", "FString", Pub | Edit},
		{"save_down_company", "TArray<int32>", Pub},
		{"Down_Queue_Num", "TArray<FDownQueueNum>", Pub},
		{"Down_start", "bool", Pub | Edit},
		{"Down_Load_Asset_isok", "bool", Pub | Edit},
		{"Down_Load_necessary_Asset_isok", "bool", Pub | Edit},
		{"Down_Load_program_isok", "bool", Pub | Edit},
	};
	UClass* Class = FindClassByPath("/Script/corvessa.corv_GameInstance");
	// An assertion that stops the test, since the following statements dereference Class.
	ASSERT_EQ(Class, Ucorv_GameInstance::StaticClass());
	EXPECT_EQ(Class->GetSuperClass()->GetName().ToStdString(), "GameInstance");
	const TArray<FProperty*>& Properties = Class->GetOwnProperties();
	// Must stop on a mismatch: the loop runs over the properties and would index Cases past its
	// end if there were more properties than rows.
	ASSERT_EQ(Properties.Num(), static_cast<int32>(std::size(Cases)));
	for (int32 Index = 0; Index < Properties.Num(); ++Index)
	{
		EXPECT_EQ(Properties[Index]->GetName().ToStdString(), Cases[Index].Name) << "declaration order";
		EXPECT_EQ(Properties[Index]->GetCPPType().ToStdString(), Cases[Index].Type) << Cases[Index].Name;
		// Compares the entire flag word, so an extra flag fails just as a missing one does.
		EXPECT_EQ(Properties[Index]->GetPropertyFlags(), Cases[Index].Flags) << Cases[Index].Name;
	}
	for (const char* Event : {"BP_Init", "BP_Refresh_Down_Loading_assets", "BP_Refresh_Down_Loading_program"})
	{
		UFunction* Function = Class->FindFunctionByName(Event);
		ASSERT_NE(Function, nullptr) << Event;
		EXPECT_TRUE(Function->HasAllFunctionFlags(FUNC_Event | FUNC_BlueprintEvent | FUNC_Public)) << Event;
		// The base class declares these events without a native body; a handler comes from a
		// subclass, as the recording class shows.
		EXPECT_EQ(Function->GetNativeFunc(), nullptr) << Event;
	}
	EXPECT_EQ(Class->FindFunctionByName("BP_Refresh_Down_Loading_assets")->GetOwnProperties().Num(), 4);
	UFunction* Path = Class->FindFunctionByName("G_Project_path");
	ASSERT_NE(Path, nullptr);
	EXPECT_FALSE(Path->HasAnyFunctionFlags(FUNC_BlueprintCallable | FUNC_Static | FUNC_BlueprintPure));
	EXPECT_EQ(Path->GetReturnProperty()->GetCPPType().ToStdString(), "FString");
}

TEST_F(GameInstanceTest, ModuleClassesAreRegisteredWithTheirSettings)
{
	struct FCase
	{
		const char* Path;
		const char* Base;
		bool bTransient;
		bool bNotPlaceable;
	};
	const FCase Cases[] = {
		{"/Script/corvessa.corv_GameModeBase", "GameModeBase", true, true},
		{"/Script/corvessa.corv_HUD", "HUD", true, true},
		{"/Script/corvessa.corv_Pawn", "Pawn", false, false},
		{"/Script/corvessa.corv_PlayerController", "PlayerController", false, true},
		{"/Script/corvessa.BackStage_Down_Asset", "Actor", false, false},
	};
	for (const FCase& Case : Cases)
	{
		UClass* Class = FindClassByPath(Case.Path);
		ASSERT_NE(Class, nullptr) << Case.Path;
		EXPECT_EQ(Class->GetSuperClass()->GetName().ToStdString(), Case.Base) << Case.Path;
		// The Actor row is left out of the config check; the table claims nothing about its config
		// name.
		if (std::string(Case.Base) != "Actor")
		{
			EXPECT_EQ(Class->GetConfigName().ToStdString(), "Game") << Case.Path;
		}
		EXPECT_EQ(Class->HasAnyClassFlags(CLASS_Transient), Case.bTransient) << Case.Path;
		EXPECT_EQ(Class->HasAnyClassFlags(CLASS_NotPlaceable), Case.bNotPlaceable) << Case.Path;
	}
	EXPECT_TRUE(GetRegisteredPackageNames().Contains(FString("/Script/corvessa")));

	UClass* Pawn = Acorv_Pawn::StaticClass();
	const FProperty* Camera = Pawn->FindPropertyByName("Camera_Corv");
	const FProperty* Capsule = Pawn->FindPropertyByName("Capsule_Corv");
	// The camera is read-only for Blueprints while the capsule may be written, hence the separate
	// negative check on the capsule.
	EXPECT_TRUE(Camera->HasAllPropertyFlags(CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_InstancedReference));
	EXPECT_TRUE(Capsule->HasAllPropertyFlags(CPF_Edit | CPF_BlueprintVisible | CPF_InstancedReference));
	EXPECT_FALSE(Capsule->HasAnyPropertyFlags(CPF_BlueprintReadOnly));
	EXPECT_EQ(Camera->GetCPPType().ToStdString(), "UCameraComponent*");
}

TEST_F(GameInstanceTest, SpawnedPawnHasCapsuleRootAndAttachedCamera)
{
	UWorld* World = NewObject<UWorld>();
	World->BeginPlay();
	auto* Pawn = World->SpawnActor<Acorv_Pawn>();
	ASSERT_NE(Pawn, nullptr);
	EXPECT_TRUE(Pawn->PrimaryActorTick.bCanEverTick);
	// Stops here if a component is missing, before the pointers below are followed.
	ASSERT_EQ(Pawn->GetComponents().Num(), 2);
	EXPECT_EQ(Pawn->GetRootComponent(), Pawn->Capsule_Corv);
	EXPECT_EQ(Pawn->Capsule_Corv->GetName().ToStdString(), "Capsule_Corv");
	EXPECT_EQ(Pawn->Camera_Corv->GetName().ToStdString(), "Camera_Corv");
	// With the capsule as root, this parent link makes the camera move with the pawn; the identity
	// transform below puts it exactly at the capsule.
	EXPECT_EQ(Pawn->Camera_Corv->GetAttachParent(), Pawn->Capsule_Corv);
	EXPECT_EQ(Pawn->Camera_Corv->RelativeLocation, FVector());
	EXPECT_EQ(Pawn->Camera_Corv->RelativeRotation, FRotator());
	EXPECT_EQ(Pawn->Camera_Corv->RelativeScale3D, FVector(1.0, 1.0, 1.0));

	// Each pawn has its own components; the class default object has its own too.
	auto* Second = World->SpawnActor<Acorv_Pawn>();
	EXPECT_NE(Second->Camera_Corv, Pawn->Camera_Corv);
	EXPECT_NE(GetMutableDefault<Acorv_Pawn>()->Camera_Corv, nullptr);
	delete World;
}

TEST(GameModuleRegistrationTest, ModuleNamesTheProjectAndTheBuildTarget)
{
	EXPECT_STREQ(GInternalProjectName, "corvessa");
	EXPECT_EQ(sizeof(GInternalProjectName), 64u);
	EXPECT_STREQ(FPlatformMisc::GetUBTTargetName(), "corvessa");
	// Statically linked modules count as loaded only after this call, so it must precede the two
	// checks.
	FModuleManager::Get().LoadAllStaticallyLinkedModules();
	EXPECT_TRUE(FModuleManager::Get().IsModuleLoaded("corvessa"));
	EXPECT_TRUE(FModuleManager::Get().IsModuleLoaded("Drovik_Function"));
}
