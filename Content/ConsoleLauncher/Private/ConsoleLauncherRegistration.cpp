// Reflection records of the console launcher content: its package and its game instance class, whose
// functions give the system's three events their bodies.
#include "ConsoleLauncherGameInstance.h"
#include "UObject/Registration.h"

IMPLEMENT_PACKAGE(ConsoleLauncher, "/Script/ConsoleLauncher")

IMPLEMENT_CLASS(UConsoleLauncherGameInstance, "/Script/ConsoleLauncher", "ConsoleLauncherGameInstance")
void UConsoleLauncherGameInstance::StaticRegisterNatives(FClassBuilder& Builder)
{
	constexpr uint32 EventBody = FUNC_Event | FUNC_BlueprintEvent;
	Builder.Function<&ThisClass::OnInit>(TEXT("BP_Init"), EventBody)
		.Function<&ThisClass::OnProgramProgress>(TEXT("BP_Refresh_Down_Loading_program"), EventBody,
			{TEXT("AllNum"), TEXT("currentNum")})
		.Function<&ThisClass::OnAssetsProgress>(TEXT("BP_Refresh_Down_Loading_assets"), EventBody,
			{TEXT("AllNum"), TEXT("currentNum"), TEXT("current_company"), TEXT("All_company")});
}
