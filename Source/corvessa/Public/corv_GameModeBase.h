#pragma once

#include "GameFramework/GameModeBase.h"

// The module's game mode. It keeps the engine's default pawn, HUD and player controller classes; which game
// mode the application uses is the content's choice.
class Acorv_GameModeBase : public AGameModeBase
{
	DECLARE_CLASS(Acorv_GameModeBase, AGameModeBase)
};
