/*
 * Passes begin-play and destruction straight on to the base class.
 */
#include "corv_PlayerController.h"

void Acorv_PlayerController::BeginPlay()
{
	Super::BeginPlay();
}

void Acorv_PlayerController::Destroyed()
{
	Super::Destroyed();
}
