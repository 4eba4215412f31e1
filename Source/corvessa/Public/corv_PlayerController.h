#pragma once

#include "GameFramework/PlayerController.h"

// The module's player controller; its begin-play and destruction only run the base's.
class Acorv_PlayerController : public APlayerController
{
	DECLARE_CLASS(Acorv_PlayerController, APlayerController)

public:
	void BeginPlay() override;
	void Destroyed() override;
};
