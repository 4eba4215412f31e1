#pragma once

// What the engine knows of a loaded module: it is started once after loading and shut down once at exit.
class IModuleInterface
{
public:
	virtual ~IModuleInterface() = default;

	virtual void StartupModule() {}
	virtual void ShutdownModule() {}
	virtual bool IsGameModule() const { return false; }
};
