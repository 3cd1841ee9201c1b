/*
 * Loads a project file of compound-effect definitions, then creates, tracks and destroys effects
 * built from it. OpenFile keeps the parsed definition, the file name and the default device, but
 * only on success. CreateEffect needs an open project, a live device, and a named compound whose
 * first effect is periodic. Only then does it upload a new compound effect, which the project owns
 * in m_effects. DestroyEffect and Close release effects by erasing their owning pointers.
 */
#include "tvx/CTavProject.h"

#include "text/Printable.h"
#include "tvx/CTavDevice.h"
#include "tvx/Library.h"
#include "tvx/ProjectFile.h"
#include "tvx/Trace.h"

#include <algorithm>

CTavProject::CTavProject()
{
    // Creates the shared trace, with its start time, no later than the first project.
    tvx::TheTrace();
}

CTavProject::~CTavProject() = default;

int CTavProject::OpenFile(const char* pszName, CTavDevice* pDevice)
{
    auto& trace = tvx::TheTrace();
    // A null name becomes an empty string instead of being dereferenced.
    std::string name = pszName ? pszName : "";
    tvx::ProjectLoad load = tvx::LoadProjectFile(name);
    bool ok = load.project.has_value();
    // On failure the earlier definition, file name, device and created effects all stay as they
    // were.
    if (ok) {
        m_definition = std::move(load.project);
        m_fileName = name;
        m_pDevice = pDevice;
    } else {
        tvx::Report(load.error);
    }
    tvx::Trace::Line(trace, "open").Text("file", name).Number("ok", ok);
    return ok ? 1 : 0;
}

CTavCompoundEffect* CTavProject::CreateEffect(const char* pszName, CTavDevice* pDevice, DWORD dwFlags)
{
    auto& trace = tvx::TheTrace();
    std::string name = pszName ? pszName : "";
    auto fail = [&](const std::string& why) -> CTavCompoundEffect* {
        tvx::Report("cannot create effect " + text::Quoted(name, text::kUnlimited) + ": " + why);
        tvx::Trace::Line(trace, "create").Text("effect", name).Number("ok", 0);
        return nullptr;
    };

    if (dwFlags != 0)
        return fail("the flags must be 0, not " + std::to_string(dwFlags));
    if (!m_definition)
        return fail("no project file is open");
    // A device given in the call takes precedence over the one given to OpenFile.
    CTavDevice* device = pDevice ? pDevice : m_pDevice;
    if (!device)
        return fail("neither the call nor the project names a device");
    // A device deleted since it was named is caught through the live registry instead of being
    // used.
    if (!CTavDevice::IsLive(device))
        return fail("its device was released");
    const tvx::CompoundDefinition* definition = m_definition->Find(name);
    if (!definition)
        return fail(m_fileName + " has no compound effect of that name");
    // Programs steer a compound effect through its first contained effect, as a periodic one.
    if (!std::holds_alternative<tvx::PeriodicParams>(definition->effects.front()))
        return fail("its first contained effect in " + m_fileName + " is not periodic");

    // front() above depends on a compound never having zero effects, as the definition type
    // promises.
    auto effect = std::make_unique<CTavCompoundEffect>(name, *device);
    std::string error;
    // On a refused upload, the unique pointer destroys the new effect when fail returns.
    if (!effect->Upload(definition->effects, error))
        return fail("the device refused it: " + error);
    m_effects.push_back(std::move(effect));
    tvx::Trace::Line(trace, "create").Text("effect", name).Number("ok", 1);
    // The vector owns the effect, so this pointer stays valid until DestroyEffect, Close or the
    // project's destruction.
    return m_effects.back().get();
}

BOOL CTavProject::DestroyEffect(CTavCompoundEffect* pEffect)
{
    auto& trace = tvx::TheTrace();
    auto found = std::find_if(m_effects.begin(), m_effects.end(),
                              [&](const auto& effect) { return effect.get() == pEffect; });
    if (found == m_effects.end()) {
        tvx::Report("DestroyEffect ignored: the effect does not belong to this project");
        return FALSE;
    }
    // The name is copied before erase destroys the effect, because the trace line after the erase
    // needs it.
    std::string name = pEffect->Name();
    m_effects.erase(found);
    tvx::Trace::Line(trace, "destroy").Text("effect", name);
    return TRUE;
}

BOOL CTavProject::Close()
{
    auto& trace = tvx::TheTrace();
    m_effects.clear();
    m_definition.reset();
    m_fileName.clear();
    m_pDevice = nullptr;
    tvx::Trace::Line(trace, "close");
    return TRUE;
}
