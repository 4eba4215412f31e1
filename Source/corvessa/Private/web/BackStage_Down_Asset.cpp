#include "web/BackStage_Down_Asset.h"

#include "Drovik_FunctionBPLibrary.h"
#include "Engine/World.h"
#include "HAL/AtomicFileWriter.h"
#include "HttpModule.h"
#include "Interfaces/IHttpRequest.h"
#include "Interfaces/IHttpResponse.h"
#include "corv_GameInstance.h"
#include "corv_Log.h"
#include "corv_ObjectUrl.h"

namespace
{
const TCHAR* const LabelDownLoadResources = TEXT("ABackStage_Down_Asset::DownLoadResources");
const TCHAR* const LabelOnRequestCompletes = TEXT("ABackStage_Down_Asset::OnRequestCompletes");

// The free space, in megabytes, that a download needs before it is sent.
constexpr int32 RequiredFreeMegabytes = 200;
// The request's own limit covers the whole transfer; the guard timer comes 10 seconds after it.
constexpr float RequestTimeoutSeconds = 600.f;
constexpr float GuardTimerSeconds = 610.f;

// The line written once the request is on its way, naming what it fetches.
FString SentRequestMessage(ELocalDown_Asset_Type Type, int32 Company, const FString& URL)
{
	switch (Type)
	{
	case Down_program_Json:
		return TEXT("----->>program_json_") + URL;
	case Down_program:
		return TEXT("----->>program_") + URL;
	case Down_Necessary_Json:
		return TEXT("----->>Down_Necessary_Json_") + URL;
	case Down_Necessary_Asset:
		return TEXT("----->>Down_Necessary_Asset_") + URL;
	case Down_Asset_Json:
		return TEXT("----->>Down_Asset_Json_") + URL;
	case Down_Asset_company:
		return TEXT("----->>Down_Asset_company_") + FString::FromInt(Company) + TEXT("_") + URL;
	case Down_Asset:
		return TEXT("----->>Down_Asset_") + FString::FromInt(Company) + TEXT("_") + URL;
	}
	// A byte outside the enum (the property is reachable through the reflection) names only the URL.
	return TEXT("----->>") + URL;
}
}

ABackStage_Down_Asset::ABackStage_Down_Asset()
{
	PrimaryActorTick.bCanEverTick = true;
}

ABackStage_Down_Asset::~ABackStage_Down_Asset() = default;

void ABackStage_Down_Asset::BeginPlay()
{
	Super::BeginPlay();
	UWorld* World = GetWorld();
	local_corv_GameInstance = World ? World->GetGameInstance<Ucorv_GameInstance>() : nullptr;
}

void ABackStage_Down_Asset::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
}

void ABackStage_Down_Asset::DownLoadResources(const FString& URL, const FString& SaveDownAssetPath)
{
	SaveAssetPath = SaveDownAssetPath;
	if (SaveAssetPath.IsEmpty())
	{
		CorvLog(LabelDownLoadResources, TEXT("----->>>DownError"));
		ReportFailureOnNextTick();
		return;
	}
	Space_Enough = UDrovik_FunctionBPLibrary::BP_HasEnoughSpace(RequiredFreeMegabytes);
	if (!Space_Enough)
	{
		ReportFailureOnNextTick();
		return;
	}

	const TSharedRef<IHttpRequest> Request = FHttpModule::Get().CreateRequest();
	// Below the base URL the URL names an object key, sent as object stores read one; the log line below
	// names the URL as the chain built it.
	const FString BaseURL = local_corv_GameInstance ? local_corv_GameInstance->G_Down_URL : FString();
	Request->SetURL(CorvObjectUrl::ForSending(URL, BaseURL));
	Request->SetVerb(TEXT("GET"));
	Request->SetHeader(TEXT("Content-Type"), TEXT("application/octet-stream"));
	Request->SetTimeout(RequestTimeoutSeconds);
	// The body goes to disk as it arrives, beside the save path, so memory stays flat whatever the file's size;
	// it replaces the save path only once the download has succeeded.
	const TSharedRef<FAtomicFileWriter> Writer = MakeShared<FAtomicFileWriter>(SaveAssetPath);
	BodyWriter = Writer;
	Request->SetResponseBodyReceiveStream(Writer);

	FTimerManager& Timers = GetWorldTimerManager();
	Timers.ClearTimer(chaoshiTimerHandle);
	Timers.SetTimer(chaoshiTimerHandle, this, &ThisClass::time_out, GuardTimerSeconds, false);

	Request->OnProcessRequestComplete().BindUObject(this, &ThisClass::OnRequestCompletes);
	// Every outcome, a refused send included, arrives through the completion.
	Request->ProcessRequest();

	CorvLog(LabelDownLoadResources, SentRequestMessage(Down_type, Savecompany, URL));
}

void ABackStage_Down_Asset::OnRequestCompletes(FHttpRequestPtr, FHttpResponsePtr Response, bool bConnectedSuccessfully)
{
	lianjie_isover = false;
	const bool bReceived = Response && bConnectedSuccessfully && Response->GetResponseCode() == 200;
	// A body that could not be stored is as lost as one that never came: the file is still missing, so
	// the download is reported as failed.
	const TSharedPtr<FAtomicFileWriter> Writer = BodyWriter.lock();
	if (bReceived && Writer && Writer->Commit())
	{
		if (local_corv_GameInstance)
		{
			local_corv_GameInstance->Down_timer_out = false;
		}
		CorvLog(LabelOnRequestCompletes, TEXT("----->>>DownSuccess"));
		ContinueChain(false);
	}
	else
	{
		// Gone before the continuation, which may start the next download of the same file.
		if (Writer)
		{
			Writer->Discard();
		}
		CorvLog(LabelOnRequestCompletes, TEXT("----->>>DownError----->>>") + SaveAssetPath);
		down_error();
	}
	Destroy();
}

void ABackStage_Down_Asset::down_error()
{
	if (local_corv_GameInstance)
	{
		if (Space_Enough)
		{
			local_corv_GameInstance->Down_timer_out = true;
		}
		else
		{
			local_corv_GameInstance->Down_space_no_enough = true;
		}
	}
	ContinueChain(true);
}

void ABackStage_Down_Asset::time_out()
{
	if (lianjie_isover)
	{
		down_error();
		Destroy();
	}
}

void ABackStage_Down_Asset::ReportFailureOnNextTick()
{
	// The chain step that called DownLoadResources must finish first (a file step removes its queue head
	// after the call), so the failure is reported from the world's next tick; destroying the actor
	// before then cancels it.
	GetWorldTimerManager().SetTimerForNextTick(this, &ThisClass::ReportFailureBeforeSending);
}

void ABackStage_Down_Asset::ReportFailureBeforeSending()
{
	down_error();
	Destroy();
}

void ABackStage_Down_Asset::ContinueChain(bool bFailed)
{
	Ucorv_GameInstance* GameInstance = local_corv_GameInstance;
	if (!GameInstance)
	{
		return;
	}
	switch (Down_type)
	{
	case Down_program_Json:
		GameInstance->G_Down_Load_program_1();
		break;
	case Down_program:
		GameInstance->Down_Load_current_Num += 1;
		GameInstance->BP_Refresh_Down_Loading_program(GameInstance->Down_Load_Num, GameInstance->Down_Load_current_Num);
		GameInstance->G_Down_Load_program_Http();
		break;
	case Down_Necessary_Json:
		GameInstance->G_Down_Load_necessary_Asset_1();
		break;
	case Down_Necessary_Asset:
		GameInstance->Down_Load_current_Num += 1;
		GameInstance->BP_Refresh_Down_Loading_program(GameInstance->Down_Load_Num, GameInstance->Down_Load_current_Num);
		GameInstance->G_Down_Load_necessary_Asset_Http();
		break;
	case Down_Asset_Json:
		GameInstance->G_Down_Load_Asset_1(bFailed);
		break;
	case Down_Asset_company:
		GameInstance->G_Down_Load_Asset_Company_2(Savecompany, Down_Asset, bFailed);
		break;
	case Down_Asset:
		GameInstance->Down_Load_current_Num += 1;
		GameInstance->BP_Refresh_Down_Loading_assets(GameInstance->Down_Load_Num, GameInstance->Down_Load_current_Num,
			GameInstance->Down_Load_current_Company, GameInstance->Down_Load_Company);
		GameInstance->G_Down_Load_Asset_Http(Savecompany, Down_type, bFailed);
		break;
	}
}
