#pragma once
// Effect project files: finding, reading and checking them. See docs/effect-projects.md.

#include "tvx/EffectParams.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tvx {

inline constexpr std::size_t kMaxProjectFileBytes = 1024 * 1024;

struct ProjectLoad {
    std::optional<ProjectDefinition> project;  // set on success
    std::string error;  // on failure: one line naming the file, line:column where known, and what is wrong
};

// Parses and checks the text of a project; `fileLabel` names the file in messages.
ProjectLoad ParseProject(std::string_view text, const std::string& fileLabel);

// Where a name is looked for: a name with a '/' is used as it is; a bare name is looked for in
// the current directory, then beside the executable, then in the installed data directory; or,
// when TVX_PROJECT_PATH is set, in the directories it lists (separated by ':').
std::vector<std::filesystem::path> ProjectCandidates(const std::string& name);

// Finds, reads (a regular file of at most kMaxProjectFileBytes) and parses a project file.
ProjectLoad LoadProjectFile(const std::string& name);

}  // namespace tvx
