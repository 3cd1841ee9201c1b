/*
 * Opens a force-feedback device through the library's backend factory and keeps a registry of
 * devices not yet deleted. Other classes use the registry to refuse a stale device pointer, and
 * ShowRevs uses it to reach every live device. A device joins the registry in its constructor and
 * leaves it in its destructor. Before leaving, its attached compound effects are told to forget it
 * and its backend is released.
 */
#include "tvx/CTavDevice.h"

#include "tvx/CTavCompoundEffect.h"
#include "tvx/Library.h"
#include "tvx/Trace.h"

namespace {

// Devices not yet deleted, so that a stale device pointer is refused instead of followed.
std::set<CTavDevice*, std::less<>>& LiveDevices()
{
    static std::set<CTavDevice*, std::less<>> devices;
    return devices;
}

}  // namespace

CTavDevice* CTavDevice::CreateDevice(HINSTANCE, HWND)
{
    auto& trace = tvx::TheTrace();
    std::string why;
    std::unique_ptr<tvx::DeviceBackend> backend = tvx::OpenDevice(why);
    if (!backend) {
        tvx::Trace::Line(trace, "device none");
        tvx::Report("no force-feedback device: " + why);
        return nullptr;
    }
    // The name is read before the backend is moved into the device, because the unique pointer is
    // empty afterwards.
    std::string name = backend->Name();
    auto* device = new CTavDevice(std::move(backend));
    tvx::Trace::Line(trace, "device").Number("kind", device->m_nDeviceKind).Text("name", name);
    return device;
}

CTavDevice::CTavDevice(std::unique_ptr<tvx::DeviceBackend> backend)
    : m_nDeviceKind(backend->Kind()), m_backend(std::move(backend))
{
    LiveDevices().insert(this);
}

CTavDevice::~CTavDevice()
{
    auto& trace = tvx::TheTrace();
    // Loops over a copy of the set, so an effect that detaches itself during ForgetDevice cannot
    // invalidate the loop.
    for (CTavCompoundEffect* effect : std::set(m_effects))
        effect->ForgetDevice();
    m_backend.reset();
    LiveDevices().erase(this);
    tvx::Trace::Line(trace, "release");
}

BOOL CTavDevice::IsReady()
{
    return TRUE;
}

IDirectInputDevice2* CTavDevice::GetDirectInputDevice()
{
    return m_backend->DirectInputDevice();
}

void CTavDevice::ShowRevs(int nAngle, int nRedline)
{
    for (CTavDevice* device : LiveDevices())
        device->m_backend->ShowRevs(nAngle, nRedline);
}

bool CTavDevice::IsLive(const CTavDevice* device)
{
    return LiveDevices().contains(device);
}
