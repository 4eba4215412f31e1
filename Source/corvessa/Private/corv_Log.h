#pragma once

#include "CoreMinimal.h"

// The game module's log line: the writer's label, then " Corv:" and the message.
inline void CorvLog(const TCHAR* Label, const FString& Message)
{
	UE_LOG(LogTemp, Log, TEXT("%s Corv:%s"), Label, *Message);
}
