/*
 * Sets up the game instance's download base URL and stored version, and forwards progress to
 * events implemented in content. The URL is built twice: the constructor gives it a first value,
 * and Init replaces it once the content's start-up event has run. The event wrappers look their
 * function up by name and pass the arguments as one packed block.
 */
#include "corv_GameInstance.h"

#include "Misc/ConfigCacheIni.h"
#include "UObject/ParamLayout.h"
#include "corv_InstallState.h"
#include "corv_Layout.h"

namespace
{
// The events' names, made once at program start.
const FString NAME_BP_Init(TEXT("BP_Init"));
const FString NAME_BP_Refresh_Down_Loading_assets(TEXT("BP_Refresh_Down_Loading_assets"));
const FString NAME_BP_Refresh_Down_Loading_program(TEXT("BP_Refresh_Down_Loading_program"));

// Where the bucket endpoint is set, and what it is when no configuration names one.
const TCHAR* const SettingsSection = TEXT("/Script/corvessa.corv_GameInstance");
const TCHAR* const BucketEndpointKey = TEXT("BucketEndpoint");
const TCHAR* const DefaultBucketEndpoint = TEXT("https://corvessa-bucket.invalid/");
}

Ucorv_GameInstance::Ucorv_GameInstance() : G_Down_URL(BaseUrl(CorvLayout::ConstructionPathPart))
{
}

Ucorv_GameInstance::~Ucorv_GameInstance() = default;

FString Ucorv_GameInstance::BaseUrl(const TCHAR* PathPart)
{
	FString Endpoint;
	// GConfig is tested first because it is null until the configuration is loaded. A missing key
	// and an empty value also lead to the default.
	if (!GConfig || !GConfig->GetString(SettingsSection, BucketEndpointKey, Endpoint, GGameIni) || Endpoint.IsEmpty())
	{
		Endpoint = DefaultBucketEndpoint;
	}
	// PathPart is appended directly, so "host" and "host/" must both end up as "host/".
	if (!Endpoint.EndsWith(TEXT("/")))
	{
		Endpoint += TEXT("/");
	}
	return Endpoint + PathPart;
}

void Ucorv_GameInstance::Init()
{
	// The content's start-up event comes first; the base URL still holds the constructor's value there.
	BP_Init();
	// Down_test is read after BP_Init, so a value set there takes effect, whereas a G_Down_URL set
	// there is overwritten.
	G_Down_URL = BaseUrl(Down_test ? CorvLayout::TestPathPart : CorvLayout::NormalPathPart);
	ReadStoredVersion();
}

void Ucorv_GameInstance::ReadStoredVersion()
{
	Corv_Version_Num = FCorvInstallState::InstalledVersion();
}

void Ucorv_GameInstance::Shutdown()
{
	Super::Shutdown();
}

void Ucorv_GameInstance::BP_Init()
{
	ProcessEvent(FindFunctionChecked(NAME_BP_Init), nullptr);
}

void Ucorv_GameInstance::BP_Refresh_Down_Loading_assets(const int32& AllNum, const int32& currentNum,
	const int32& current_company, const int32& All_company)
{
	// The block is read as raw memory in the event's parameter order. All four are int32, so
	// swapped arguments would still compile.
	TParamBlock<int32, int32, int32, int32> Parms(AllNum, currentNum, current_company, All_company);
	ProcessEvent(FindFunctionChecked(NAME_BP_Refresh_Down_Loading_assets), Parms.GetData());
}

void Ucorv_GameInstance::BP_Refresh_Down_Loading_program(const int32& AllNum, const int32& currentNum)
{
	TParamBlock<int32, int32> Parms(AllNum, currentNum);
	ProcessEvent(FindFunctionChecked(NAME_BP_Refresh_Down_Loading_program), Parms.GetData());
}

FString Ucorv_GameInstance::G_Project_path()
{
	return CorvLayout::CompanionProjectDir();
}

FString Ucorv_GameInstance::G_Project_path_3D()
{
	return CorvLayout::InstallRootDir();
}
