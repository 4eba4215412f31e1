#pragma once

#include "GameFramework/Pawn.h"

class UCameraComponent;
class UCapsuleComponent;

// The module's pawn: a capsule as root with a camera attached to it, ticking allowed, nothing else set.
class Acorv_Pawn : public APawn
{
	DECLARE_CLASS(Acorv_Pawn, APawn)

public:
	Acorv_Pawn();

	void BeginPlay() override;
	void Tick(float DeltaSeconds) override;

	UCameraComponent* Camera_Corv = nullptr;
	UCapsuleComponent* Capsule_Corv = nullptr;
};
