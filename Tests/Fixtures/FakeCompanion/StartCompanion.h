#pragma once

#include "FakeCompanionProcess.h"

#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

// Starts the fake companion as Folder/ImageName, failing the calling test when it does not come up.
std::unique_ptr<FFakeCompanionProcess> StartCompanion(const std::string& Folder,
	const std::string& Window = "none", const std::string& ImageName = "Brannoch-Win64-Shipping.exe",
	std::optional<uid_t> RunAsUser = std::nullopt);
