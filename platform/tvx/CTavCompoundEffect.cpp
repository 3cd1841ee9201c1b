/*
 * Builds a compound effect from a list of parameter sets and plays its parts together through the
 * device's backend. The constructor attaches it to the device and the destructor releases the
 * handles and detaches it. Upload turns each parameter set into a periodic or constant contained
 * effect and creates a backend handle for each one. Start and Stop act on every handle.
 * ForgetDevice drops the handles without calling the backend and clears the device, after which
 * Start and Stop refuse to act.
 */
#include "tvx/CTavCompoundEffect.h"

#include "text/Printable.h"
#include "tvx/CTavConstant.h"
#include "tvx/CTavDevice.h"
#include "tvx/CTavPeriodic.h"
#include "tvx/Library.h"
#include "tvx/Trace.h"

#include <type_traits>

CTavCompoundEffect::CTavCompoundEffect(std::string name, CTavDevice& device)
    : m_name(std::move(name)), m_device(&device)
{
    device.Attach(this);
}

CTavCompoundEffect::~CTavCompoundEffect()
{
    // Release needs m_device, so it runs before Detach. After ForgetDevice both are skipped.
    Release();
    if (m_device)
        m_device->Detach(this);
}

bool CTavCompoundEffect::Upload(const std::vector<tvx::EffectParams>& effects, std::string& error)
{
    for (const tvx::EffectParams& params : effects) {
        std::visit(
            [&](const auto& p) {
                // Every parameter set that is not periodic becomes a constant effect.
                if constexpr (std::is_same_v<std::decay_t<decltype(p)>, tvx::PeriodicParams>)
                    m_contained.push_back(std::make_unique<CTavPeriodic>(*this, p));
                else
                    m_contained.push_back(std::make_unique<CTavConstant>(*this, p));
            },
            params);
    }
    // The objects are all built first and then given handles in order. On the first failure,
    // Release destroys the handles made so far, skipping later ones that are still empty. Clearing
    // the list then leaves no contained effect.
    for (auto& effect : m_contained) {
        effect->Handle() = m_device->Backend().CreateEffect(effect->Params(), error);
        if (!effect->Handle()) {
            Release();
            m_contained.clear();
            return false;
        }
    }
    return true;
}

void CTavCompoundEffect::Release()
{
    if (!m_device)
        return;
    for (auto& effect : m_contained) {
        if (effect->Handle())
            m_device->Backend().DestroyEffect(*effect->Handle());
        effect->Handle().reset();
    }
}

void CTavCompoundEffect::ForgetDevice()
{
    for (auto& effect : m_contained)
        effect->Handle().reset();
    m_device = nullptr;
}

BOOL CTavCompoundEffect::Start(DWORD dwIterations, DWORD dwFlags)
{
    auto& trace = tvx::TheTrace();
    auto finish = [&](bool ok, const std::string& why) {
        if (!ok)
            tvx::Report("cannot start effect " + text::Quoted(m_name, text::kUnlimited) + ": " + why);
        tvx::Trace::Line(trace, "start").Text("effect", m_name).Number("ok", ok);
        return ok ? TRUE : FALSE;
    };
    // The checks run in this order and each one is both reported and traced. The trace line is
    // written on success too.
    if (dwFlags != 0)
        return finish(false, "the flags must be 0, not " + std::to_string(dwFlags));
    if (dwIterations == 0)
        return finish(false, "the repeat count is 0");
    if (!m_device)
        return finish(false, "its device was released");

    // Any count at or above TAV_UNTIL_STOPPED means playing until stopped.
    std::uint32_t iterations = dwIterations >= TAV_UNTIL_STOPPED ? tvx::kUntilStopped : dwIterations;
    std::string error;
    for (std::size_t i = 0; i < m_contained.size(); ++i) {
        if (!m_device->Backend().StartEffect(*m_contained[i]->Handle(), iterations, error)) {
            // Only the effects already started are stopped again, so a failed start leaves nothing
            // playing.
            for (std::size_t j = 0; j < i; ++j)
                m_device->Backend().StopEffect(*m_contained[j]->Handle());
            return finish(false, error);
        }
    }
    return finish(true, "");
}

BOOL CTavCompoundEffect::Stop()
{
    auto& trace = tvx::TheTrace();
    // Unlike Start, a released device gives FALSE with no report or trace line.
    if (!m_device)
        return FALSE;
    for (auto& effect : m_contained)
        m_device->Backend().StopEffect(*effect->Handle());
    tvx::Trace::Line(trace, "stop").Text("effect", m_name);
    return TRUE;
}

CTavEffect* CTavCompoundEffect::GetContainedEffect(LONG index)
{
    tvx::TheTrace();
    // A negative index is rejected before the cast, so it cannot wrap to a large size.
    if (index < 0 || static_cast<std::size_t>(index) >= m_contained.size())
        return nullptr;
    return m_contained[static_cast<std::size_t>(index)].get();
}
