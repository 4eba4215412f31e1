#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace corv::tools
{

// The path a request target names, read as an object store reads it: the target up to its first "?", with
// each "%XX" as the byte it stands for and each "+" as a space. Nothing when a "%" is not followed by two hex
// digits, which such a store refuses as a bad request.
std::optional<std::string> DecodeRequestPath(std::string_view Target);

// Maps a decoded request path ("/a/b.json") to the file under Root, or nothing when the path could
// reach outside Root: a ".." segment, an absolute remainder, a backslash or a NUL.
std::optional<std::filesystem::path> ResolveBucketPath(const std::filesystem::path& Root, std::string_view RequestPath);

// The bucket path that requests and scripts are keyed by: the path without one leading '/'.
std::string_view BucketKey(std::string_view Path);

} // namespace corv::tools
