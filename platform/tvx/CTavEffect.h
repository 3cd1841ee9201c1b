#pragma once
// One effect contained in a compound effect. Its parameters live in the library and follow
// every change; GetParameters shows them in the record form.

#include "tvx/DeviceBackend.h"
#include "tvx/TactraRecords.h"

#include <optional>
#include <string>

class CTavCompoundEffect;

class CTavEffect {
public:
    virtual ~CTavEffect() = default;

    // Fills every field of `effect`, whatever it held; its lpvTypeSpecificParams points to a
    // block the library owns, valid until the effect is changed or destroyed. Always TRUE: the
    // parameters live here, so they can be read even after the device has gone.
    BOOL GetParameters(TACTRA_EFFECT& effect);

    CTavEffect(const CTavEffect&) = delete;
    CTavEffect& operator=(const CTavEffect&) = delete;

    // For the library's own classes.
    const tvx::EffectParams& Params() const { return m_params; }
    std::optional<tvx::EffectHandle>& Handle() { return m_handle; }

protected:
    CTavEffect(CTavCompoundEffect& owner, tvx::EffectParams params);

    // Sends the changed parameters to the device; FALSE when it refused them.
    BOOL Apply(const tvx::EffectParams& params);

    CTavCompoundEffect& Owner() { return m_owner; }

private:
    CTavCompoundEffect& m_owner;
    tvx::EffectParams m_params;
    std::optional<tvx::EffectHandle> m_handle;  // set while uploaded to a device
    bool m_changeFailureReported = false;
    TACTRA_PERIODIC m_periodicBlock{};
    TACTRA_CONSTANT m_constantBlock{};
};
