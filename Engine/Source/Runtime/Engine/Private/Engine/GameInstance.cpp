/*
 * Both default implementations look up their event by name and raise it without parameters.
 */
#include "Engine/GameInstance.h"

void UGameInstance::Init()
{
	ProcessEvent(FindFunctionChecked(TEXT("ReceiveInit")), nullptr);
}

void UGameInstance::Shutdown()
{
	ProcessEvent(FindFunctionChecked(TEXT("ReceiveShutdown")), nullptr);
}
