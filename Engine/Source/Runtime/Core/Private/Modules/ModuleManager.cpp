/*
 * Creates modules on demand from a list of factories and owns the resulting instances until
 * shutdown. Registration only records a name and a factory; LoadModule looks among the loaded
 * modules first, then creates and starts the linked one. Names compare without regard to ASCII
 * case.
 */
#include "Modules/ModuleManager.h"

#include "Logging/LogMacros.h"

namespace
{
DEFINE_LOG_CATEGORY(LogModuleManager, Log)
}

FModuleManager& FModuleManager::Get()
{
	static FModuleManager Instance;
	return Instance;
}

TArray<FModuleManager::FLinkedModule>& FModuleManager::LinkedModules()
{
	// Built on first use, so code that registers during static initialisation finds the list ready
	// whatever the order of the source files.
	static TArray<FLinkedModule> Modules;
	return Modules;
}

bool FModuleManager::RegisterStaticallyLinkedModule(const TCHAR* ModuleName, FCreateModule CreateModule)
{
	LinkedModules().Add({FString(ModuleName), CreateModule});
	return true;
}

IModuleInterface* FModuleManager::LoadModule(const FString& ModuleName)
{
	if (IModuleInterface* Loaded = GetModule(ModuleName))
	{
		return Loaded;
	}
	for (const FLinkedModule& Linked : LinkedModules())
	{
		if (Linked.Name == ModuleName)
		{
			IModuleInterface* Module = Linked.CreateModule();
			// Recorded before StartupModule runs, so a request for the same module during its
			// startup finds this instance instead of creating a second.
			LoadedModules.Add({Linked.Name, std::unique_ptr<IModuleInterface>(Module)});
			Module->StartupModule();
			return Module;
		}
	}
	UE_LOG(LogModuleManager, Warning, "No module named %s is linked into this program", *ModuleName);
	return nullptr;
}

void FModuleManager::LoadAllStaticallyLinkedModules()
{
	for (const FLinkedModule& Linked : LinkedModules())
	{
		// Modules that are already loaded are returned early, so none is started twice.
		LoadModule(Linked.Name);
	}
}

bool FModuleManager::IsModuleLoaded(const FString& ModuleName) const
{
	return GetModule(ModuleName) != nullptr;
}

IModuleInterface* FModuleManager::GetModule(const FString& ModuleName) const
{
	for (const FLoadedModule& Loaded : LoadedModules)
	{
		if (Loaded.Name == ModuleName)
		{
			return Loaded.Module.get();
		}
	}
	return nullptr;
}

void FModuleManager::UnloadModulesAtShutdown()
{
	// The last module loaded shuts down first. Instances are destroyed only after the loop, so
	// GetModule still finds every module while the others shut down.
	for (int32 Index = LoadedModules.Num() - 1; Index >= 0; --Index)
	{
		LoadedModules[Index].Module->ShutdownModule();
	}
	LoadedModules.Empty();
}
