// libFuzzer target: whatever bytes a project file holds, the parser answers with a project or with
// one line naming the file. Anything else traps, as do toml++'s own assertions and any undefined
// behaviour, which the guards in front of it are there to keep it from.

#include "tvx/ProjectFile.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > tvx::kMaxProjectFileBytes) return 0;  // the loader refuses larger files unparsed
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const tvx::ProjectLoad load = tvx::ParseProject(text, "f.tvp");
    if (load.project.has_value() != load.error.empty()) __builtin_trap();
    if (load.project) {
        if (load.project->compounds.empty()) __builtin_trap();
        for (const tvx::CompoundDefinition& compound : load.project->compounds)
            if (compound.effects.empty()) __builtin_trap();
    } else if (load.error.rfind("f.tvp", 0) != 0 || load.error.find_first_of("\r\n") != std::string::npos) {
        __builtin_trap();
    }
    return 0;
}
