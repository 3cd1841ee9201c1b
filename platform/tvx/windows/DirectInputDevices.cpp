/*
 * Asks DirectInput which attached game controllers have force feedback and which of the recognised
 * effects each one lists. Enumeration callbacks copy the device instances into a vector first.
 * Each is then opened once, to read its interface path and to OR its effects into ForceEffectBits.
 * DirectInputFailure turns a failed HRESULT into readable text and is used here and by other
 * DirectInput callers.
 */
#include "tvx/windows/DirectInputDevices.h"

#include "tvx/windows/ComRef.h"
#include "tvx/windows/InputApis.h"
#include "tvx/windows/WideText.h"

#include <cstdio>
#include <cstring>

namespace tvx {
namespace {

struct EffectGuid {
    const GUID* guid;
    unsigned bit;
};

// The GUID of each effect that can be recognised, with its bit. Effects a device lists that are
// not in this table are ignored.
const EffectGuid kEffectGuids[] = {
    {&GUID_Sine, kForceSine},
    {&GUID_Square, kForceSquare},
    {&GUID_Triangle, kForceTriangle},
    {&GUID_SawtoothUp, kForceSawtoothUp},
    {&GUID_SawtoothDown, kForceSawtoothDown},
    {&GUID_ConstantForce, kForceConstant},
};

BOOL CALLBACK CollectDevice(LPCDIDEVICEINSTANCEW instance, LPVOID list)
{
    static_cast<std::vector<DIDEVICEINSTANCEW>*>(list)->push_back(*instance);
    // Keeps enumerating, so every matching device is copied. The instance is copied because the
    // pointer is only valid during the callback.
    return DIENUM_CONTINUE;
}

BOOL CALLBACK CollectEffect(LPCDIEFFECTINFOW info, LPVOID effects)
{
    for (const EffectGuid& known : kEffectGuids)
        if (IsEqualGUID(info->guid, *known.guid))
            *static_cast<unsigned*>(effects) |= known.bit;
    return DIENUM_CONTINUE;
}

std::string DevicePath(IDirectInputDevice8W& device)
{
    DIPROPGUIDANDPATH property{};
    // DirectInput checks both sizes. DIPH_DEVICE with a zero dwObj asks about the whole device and
    // not one of its objects.
    property.diph.dwSize = sizeof property;
    property.diph.dwHeaderSize = sizeof property.diph;
    property.diph.dwHow = DIPH_DEVICE;
    if (FAILED(device.GetProperty(DIPROP_GUIDANDPATH, &property.diph)))
        return {};
    return Utf8(property.wszPath);
}

}  // namespace

std::string DirectInputFailure(const char* call, long result)
{
    struct Meaning {
        HRESULT result;
        const char* text;
    };
    static const Meaning kMeanings[] = {
        {static_cast<HRESULT>(DIERR_INPUTLOST), "the device is not connected"},
        {static_cast<HRESULT>(DIERR_NOTACQUIRED), "the device is not acquired"},
        {static_cast<HRESULT>(DIERR_OTHERAPPHASPRIO), "another program holds the device"},
        {static_cast<HRESULT>(DIERR_DEVICEFULL), "the device has no room for another effect"},
        {static_cast<HRESULT>(DIERR_DEVICENOTREG), "no such device"},
        {static_cast<HRESULT>(DIERR_UNSUPPORTED), "the device does not support it"},
        {static_cast<HRESULT>(DIERR_INVALIDPARAM), "the device refused the values"},
    };
    const char* meaning = nullptr;
    // Looks up a plain-language meaning for the known codes. Unknown codes get the hex code alone,
    // as in "EnumDevices failed: 0x80004005".
    for (const Meaning& m : kMeanings)
        if (m.result == result)
            meaning = m.text;
    char code[16];
    // The cast prints negative HRESULTs as their eight unsigned hex digits.
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
    return std::string(call) + " failed: " + (meaning ? std::string(meaning) + " (" + code + ")" : std::string(code));
}

std::vector<ForceDeviceInfo> ListForceDevices(InputApis& apis, std::string& error)
{
    ComRef<IDirectInput8W> input;
    if (HRESULT result = apis.createDirectInput(input.Out()); FAILED(result)) {
        error = DirectInputFailure("DirectInput8Create", result);
        return {};
    }
    std::vector<DIDEVICEINSTANCEW> found;
    // Only attached game controllers that support force feedback are enumerated.
    if (HRESULT result = input->EnumDevices(DI8DEVCLASS_GAMECTRL, CollectDevice, &found,
                                            DIEDFL_ATTACHEDONLY | DIEDFL_FORCEFEEDBACK);
        FAILED(result)) {
        error = DirectInputFailure("EnumDevices", result);
        return {};
    }
    std::vector<ForceDeviceInfo> devices;
    for (const DIDEVICEINSTANCEW& instance : found) {
        ForceDeviceInfo info;
        std::memcpy(info.instance.data(), &instance.guidInstance, info.instance.size());
        info.name = Utf8(instance.tszProductName);
        // guidProduct's Data1 carries the vendor id in its low word and the product id in its high
        // word.
        info.vendor = LOWORD(instance.guidProduct.Data1);
        info.product = HIWORD(instance.guidProduct.Data1);
        ComRef<IDirectInputDevice8W> device;
        // A device that cannot be created stays in the list with an empty path and no effect bits.
        // The EnumEffects result is not checked either, so such a device keeps whatever bits were
        // collected.
        if (SUCCEEDED(input->CreateDevice(instance.guidInstance, device.Out(), nullptr))) {
            info.path = DevicePath(*device);
            device->EnumEffects(CollectEffect, &info.effects, DIEFT_ALL);
        }
        devices.push_back(std::move(info));
    }
    return devices;
}

}  // namespace tvx
