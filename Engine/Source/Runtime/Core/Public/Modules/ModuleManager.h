#pragma once

#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "HAL/PlatformMisc.h"
#include "Misc/App.h"
#include "Modules/DefaultGameModuleImpl.h"
#include "Modules/DefaultModuleImpl.h"

#include <memory>

// The modules linked into the program. Each module enters itself in the list of statically linked modules
// at static initialisation (IMPLEMENT_MODULE); the engine loads them at start-up, which creates each
// module object and starts it, and shuts them down in reverse order at exit. Game thread only.
class FModuleManager
{
public:
	using FCreateModule = IModuleInterface* (*)();

	static FModuleManager& Get();

	// Enters a module in the list of statically linked modules; safe to call during static initialisation.
	// Returns true so that a static initialiser can hold the result.
	static bool RegisterStaticallyLinkedModule(const TCHAR* ModuleName, FCreateModule CreateModule);

	// Loads a statically linked module (once); null when no module of that name is linked in.
	IModuleInterface* LoadModule(const FString& ModuleName);
	void LoadAllStaticallyLinkedModules();
	bool IsModuleLoaded(const FString& ModuleName) const;
	IModuleInterface* GetModule(const FString& ModuleName) const;

	// Shuts the loaded modules down, the last loaded first, and forgets them.
	void UnloadModulesAtShutdown();

private:
	struct FLinkedModule
	{
		FString Name;
		FCreateModule CreateModule;
	};
	struct FLoadedModule
	{
		FString Name;
		std::unique_ptr<IModuleInterface> Module;
	};

	static TArray<FLinkedModule>& LinkedModules();

	TArray<FLoadedModule> LoadedModules;
};

#define IMPLEMENT_MODULE(ModuleImplClass, ModuleName)                                        \
	static IModuleInterface* CreateModule_##ModuleName() { return new ModuleImplClass(); }  \
	[[maybe_unused]] static const bool GModuleRegistered_##ModuleName =                     \
		FModuleManager::RegisterStaticallyLinkedModule(TEXT(#ModuleName), &CreateModule_##ModuleName);

// The application's primary game module: besides entering the module, it defines the project-name global
// as static data and hands the project name over as the build target's name at static initialisation.
#define IMPLEMENT_PRIMARY_GAME_MODULE(ModuleImplClass, ModuleName, GameName)                \
	TCHAR GInternalProjectName[64] = TEXT(GameName);                                        \
	[[maybe_unused]] static const bool GTargetNameSet_##ModuleName =                        \
		(FPlatformMisc::SetUBTTargetName(TEXT(GameName)), true);                            \
	IMPLEMENT_MODULE(ModuleImplClass, ModuleName)
