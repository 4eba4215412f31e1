#pragma once

#include "CoreMinimal.h"
#include "Drovik_FunctionTypes.h"
#include "GameFramework/Actor.h"
#include "HttpFwd.h"
#include "TimerManager.h"

class FAtomicFileWriter;
class Ucorv_GameInstance;

// One download: one HTTP GET, the body written to the save path, the outcome recorded on the game instance,
// the next step of the chain called, then the actor destroys itself. Never reused.
class ABackStage_Down_Asset : public AActor
{
	DECLARE_CLASS(ABackStage_Down_Asset, AActor)

public:
	ABackStage_Down_Asset();
	~ABackStage_Down_Asset() override;

	void BeginPlay() override;
	void Tick(float DeltaSeconds) override;

	void DownLoadResources(const FString& URL, const FString& SaveDownAssetPath);
	void down_error();
	void time_out();
	void OnRequestCompletes(FHttpRequestPtr Request, FHttpResponsePtr Response, bool bConnectedSuccessfully);

	bool lianjie_isover = false;
	bool Space_Enough = true;
	FString SaveAssetPath;
	Ucorv_GameInstance* local_corv_GameInstance = nullptr;
	ELocalDown_Asset_Type Down_type = Down_Asset;
	int32 Savecompany = 0;
	FTimerHandle chaoshiTimerHandle;

private:
	// A failure found before sending is reported from the world's next tick, after the calling chain
	// step has returned: down_error, then the actor destroys itself.
	void ReportFailureOnNextTick();
	void ReportFailureBeforeSending();
	// The chain step that follows a download of Down_type, with the failure flag for the steps that take it.
	void ContinueChain(bool bFailed);

	// The body of the request in flight, on its way to the save path. The request owns it until its
	// completion, so a request that outlives this actor still removes what it wrote.
	TWeakPtr<FAtomicFileWriter> BodyWriter;
};
