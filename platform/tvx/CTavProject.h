#pragma once
// An effect project: a file of named compound effects (docs/effect-projects.md) and the
// effects created from it.

#include "tvx/CTavCompoundEffect.h"
#include "tvx/EffectParams.h"
#include "win/WinTypes.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class CTavDevice;

class CTavProject {
public:
    CTavProject();
    ~CTavProject();  // destroys the effects still alive; not virtual

    CTavProject(const CTavProject&) = delete;
    CTavProject& operator=(const CTavProject&) = delete;

    // Loads the project file `pszName` for `pDevice`. A bare name is looked for in the current
    // directory, beside the executable, then in the installed data directory. Nonzero on success;
    // on failure the reason is reported and the project stays unopened.
    int OpenFile(const char* pszName, CTavDevice* pDevice);

    // Creates the compound effect `pszName` on `pDevice`, or on the project's device when it is
    // null. dwFlags must be 0. Null, with the reason reported, when the project has no such
    // effect, its first contained effect is not periodic, or the device refuses it.
    CTavCompoundEffect* CreateEffect(const char* pszName, CTavDevice* pDevice, DWORD dwFlags);

    // Ends play of the effect and releases it.
    BOOL DestroyEffect(CTavCompoundEffect* pEffect);

    // Releases every effect and forgets the file. Accepted in any state.
    BOOL Close();

private:
    std::optional<tvx::ProjectDefinition> m_definition;
    std::string m_fileName;
    CTavDevice* m_pDevice = nullptr;
    std::vector<std::unique_ptr<CTavCompoundEffect>> m_effects;
};
