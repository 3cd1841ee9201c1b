/*
 * Doubles of the DirectInput 8 and XInput entry points that write each call into a shared State as
 * one text line and can answer it with an injected failure. FakeInput owns the State, and Apis()
 * hands out lambdas that hold it too. createDirectInput yields a FakeDirectInput. Its CreateDevice
 * yields a FakeDevice carrying a Handle, and that device's CreateEffect passes the same Handle to
 * each FakeEffect, so acquisition and plug generation look the same from a device and from its
 * effects. Each change to State happens under State::lock, and every object counts its references
 * in State::live.
 */
#include "FakeInput.h"

#include "tvx/windows/InputApis.h"
#include "tvx/windows/XInputPad.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>

namespace tvx {
namespace {

// Answer of every interface method these doubles do not model.
constexpr HRESULT kUnused = E_NOTIMPL;

// Short effect name used in CreateEffect lines; a GUID missing from the table reads "other".
const char* EffectKind(REFGUID guid)
{
    struct Named {
        const GUID* guid;
        const char* name;
    };
    static const Named kNames[] = {
        {&GUID_Sine, "sine"},           {&GUID_Square, "square"},          {&GUID_Triangle, "triangle"},
        {&GUID_SawtoothUp, "saw-up"},   {&GUID_SawtoothDown, "saw-down"}, {&GUID_ConstantForce, "constant"},
    };
    for (const Named& n : kNames)
        if (IsEqualGUID(guid, *n.guid))
            return n.name;
    return "other";
}

// Joins the names of the known DIEP_ flags with "+" and appends any leftover bits as one hex
// value, e.g. DIEP_DURATION|DIEP_START gives "duration+start"; zero parts give an empty string.
std::string PartNames(DWORD parts)
{
    struct Named {
        DWORD bit;
        const char* name;
    };
    static const Named kNames[] = {
        {DIEP_TYPESPECIFICPARAMS, "typespecific"}, {DIEP_DURATION, "duration"}, {DIEP_ENVELOPE, "envelope"},
        {DIEP_START, "start"},                     {DIEP_NORESTART, "norestart"},
    };
    std::string names;
    for (const Named& n : kNames) {
        if (parts & n.bit) {
            names += (names.empty() ? "" : "+") + std::string(n.name);
            // Clearing each named bit leaves only unnamed ones for the hex tail.
            parts &= ~n.bit;
        }
    }
    if (parts) {
        // Sixteen chars hold "0x", up to eight hex digits of a 32-bit DWORD and the terminator.
        char rest[16];
        std::snprintf(rest, sizeof rest, "0x%lx", static_cast<unsigned long>(parts));
        names += (names.empty() ? "" : "+") + std::string(rest);
    }
    return names;
}

// What `effect` says about the parts in `parts`, as "magnitude=M period=P ...".
std::string Given(const DIEFFECT& effect, DWORD parts, bool constant)
{
    std::string text;
    // Items are separated by single spaces, with no leading space on the first.
    auto add = [&text](const std::string& item) { text += (text.empty() ? "" : " ") + item; };
    // The type-specific block is read as DICONSTANTFORCE or DIPERIODIC according to the kind the
    // caller passes.
    if (parts & DIEP_TYPESPECIFICPARAMS) {
        if (constant) {
            const auto* c = static_cast<const DICONSTANTFORCE*>(effect.lpvTypeSpecificParams);
            add("magnitude=" + std::to_string(c->lMagnitude));
        } else {
            const auto* p = static_cast<const DIPERIODIC*>(effect.lpvTypeSpecificParams);
            add("magnitude=" + std::to_string(p->dwMagnitude) + " period=" + std::to_string(p->dwPeriod));
            // Offset and phase appear only when nonzero, so typical lines stay "magnitude=M
            // period=P".
            if (p->lOffset)
                add("offset=" + std::to_string(p->lOffset));
            if (p->dwPhase)
                add("phase=" + std::to_string(p->dwPhase));
        }
    }
    // With DIEP_AXES in parts (the whole-record CreateEffect case) an infinite duration is left
    // out; from SetParameters, without DIEP_AXES, it is written as "duration=infinite".
    if ((parts & DIEP_DURATION) && (effect.dwDuration != INFINITE || !(parts & DIEP_AXES)))
        add("duration=" + (effect.dwDuration == INFINITE ? std::string("infinite") : std::to_string(effect.dwDuration)));
    // Same rule for the envelope: a null envelope is omitted for whole records but shown as
    // "envelope=none" when SetParameters names the envelope part.
    if ((parts & DIEP_ENVELOPE) && (effect.lpEnvelope || !(parts & DIEP_AXES))) {
        const DIENVELOPE* e = effect.lpEnvelope;
        add(e ? "envelope=" + std::to_string(e->dwAttackLevel) + "," + std::to_string(e->dwAttackTime) + "," +
                    std::to_string(e->dwFadeLevel) + "," + std::to_string(e->dwFadeTime)
              : std::string("envelope=none"));
    }
    return text;
}

// The parts of a record CreateEffect reads, DIEP_AXES marking "all of them".
constexpr DWORD kWholeRecord = DIEP_AXES | DIEP_TYPESPECIFICPARAMS | DIEP_DURATION | DIEP_ENVELOPE;

}  // namespace

// Devices are referred to by their index in `devices`. `failures` holds at most one pending result
// per call name, `effects` numbers created effects, and `window` is a fixed non-null handle given
// out by Apis and checked by SetCooperativeLevel.
struct FakeInput::State {
    struct Device {
        ForceDeviceInfo info;
        bool attached = true;
        int generation = 0;  // plugged in again: the old device objects are dead
    };
    // One device object (CreateDevice) as its effects see it too.
    struct Handle {
        // Index into State::devices; the list is only appended to here, so the index keeps naming
        // the same device.
        std::size_t device = 0;
        // The device's generation when CreateDevice ran; after a later Plug, Status answers
        // DIERR_INPUTLOST for this handle from then on.
        int generation = 0;
        // Shared by the device and its effects through shared_ptr, so Unacquire on the device
        // makes the effects answer DIERR_NOTACQUIRED.
        bool acquired = false;
    };

    // Mutable so the const readers Calls and LiveReferences can lock it.
    mutable std::mutex lock;
    std::vector<Device> devices;
    std::vector<std::string> calls;
    // Keyed by call name; a second FailNext for the same name overwrites the first, so only the
    // last result is used, once.
    std::map<std::string, HRESULT> failures;
    std::array<bool, kXInputUsers> pads{};
    // References outstanding across all doubles, raised by each constructor and AddRef, lowered by
    // Release.
    int live = 0;
    // Running count, so the first effect is 1 and the number survives failed creations.
    int effects = 0;
    HWND window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x2a0));

    // Under `lock`: writes the call down and answers an injected failure.
    HRESULT Call(const std::string& name, const std::string& line)
    {
        // The line is logged even when the call then fails, so tests see attempted calls too.
        calls.push_back(line);
        auto it = failures.find(name);
        if (it == failures.end())
            return S_OK;
        const HRESULT result = it->second;
        // Erased so an injected failure hits only the next matching call.
        failures.erase(it);
        return result;
    }

    // Loss is checked before acquisition: an acquired handle whose device was unplugged and
    // plugged back (generation 0 against 1) answers DIERR_INPUTLOST, not DI_OK.
    HRESULT Status(const Handle& handle) const
    {
        const Device& device = devices[handle.device];
        if (!device.attached || device.generation != handle.generation)
            return DIERR_INPUTLOST;
        return handle.acquired ? DI_OK : DIERR_NOTACQUIRED;
    }
};

namespace {

using State = FakeInput::State;

// Reference counting shared by the doubles; `what` names the object in the Release line.
template <class Interface>
class Counted : public Interface {
public:
    // Counts the creator's reference in `live`, matching m_count starting at 1.
    Counted(std::shared_ptr<State> state, std::string what) : m_state(std::move(state)), m_what(std::move(what))
    {
        std::lock_guard hold(m_state->lock);
        ++m_state->live;
    }
    virtual ~Counted() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override
    {
        std::lock_guard hold(m_state->lock);
        ++m_state->live;
        return ++m_count;
    }
    // The delete runs after the lock is released: if this object held the last reference to State,
    // deleting it under lock_guard would destroy the mutex while it is still locked.
    ULONG STDMETHODCALLTYPE Release() override
    {
        ULONG left;
        {
            std::lock_guard hold(m_state->lock);
            --m_state->live;
            left = --m_count;
            if (left == 0)
                m_state->calls.push_back("Release " + m_what);
        }
        if (left == 0)
            delete this;
        return left;
    }

protected:
    std::shared_ptr<State> m_state;

private:
    std::string m_what;
    ULONG m_count = 1;
};

class FakeEffect final : public Counted<IDirectInputEffect> {
public:
    FakeEffect(std::shared_ptr<State> state, std::shared_ptr<State::Handle> handle, int number, bool constant)
        : Counted(std::move(state), "effect " + std::to_string(number)),
          m_handle(std::move(handle)),
          m_name(std::to_string(number)),
          m_constant(constant)
    {
    }

    // The call is logged and any injected failure is consumed first. A wrong dwSize or a
    // type-specific size mismatch then returns DIERR_INVALIDPARAM ahead of that injected result.
    HRESULT STDMETHODCALLTYPE SetParameters(LPCDIEFFECT effect, DWORD parts) override
    {
        std::lock_guard hold(m_state->lock);
        HRESULT result = m_state->Call("SetParameters", "SetParameters " + m_name + " " + PartNames(parts) + " " +
                                                            Given(*effect, parts, m_constant));
        if (effect->dwSize != sizeof(DIEFFECT) || ((parts & DIEP_TYPESPECIFICPARAMS) && !SizeFits(*effect)))
            return DIERR_INVALIDPARAM;
        return Answer(result);
    }
    // The flags argument is ignored; only the iteration count appears in the line.
    HRESULT STDMETHODCALLTYPE Start(DWORD iterations, DWORD) override
    {
        return Simple("Start", "Start " + m_name + " " +
                                   (iterations == INFINITE ? std::string("infinite") : std::to_string(iterations)));
    }
    HRESULT STDMETHODCALLTYPE Stop() override { return Simple("Stop", "Stop " + m_name); }
    HRESULT STDMETHODCALLTYPE Download() override { return Simple("Download", "Download " + m_name); }
    HRESULT STDMETHODCALLTYPE Unload() override { return Simple("Unload", "Unload " + m_name); }

    HRESULT STDMETHODCALLTYPE Initialize(HINSTANCE, DWORD, REFGUID) override { return kUnused; }
    HRESULT STDMETHODCALLTYPE GetEffectGuid(LPGUID) override { return kUnused; }
    HRESULT STDMETHODCALLTYPE GetParameters(LPDIEFFECT, DWORD) override { return kUnused; }
    HRESULT STDMETHODCALLTYPE GetEffectStatus(LPDWORD) override { return kUnused; }
    HRESULT STDMETHODCALLTYPE Escape(LPDIEFFESCAPE) override { return kUnused; }

    // Exact match only: the block size must be that of the record for this effect's kind.
    bool SizeFits(const DIEFFECT& effect) const
    {
        return effect.cbTypeSpecificParams == (m_constant ? sizeof(DICONSTANTFORCE) : sizeof(DIPERIODIC));
    }

private:
    HRESULT Simple(const std::string& name, const std::string& line)
    {
        std::lock_guard hold(m_state->lock);
        return Answer(m_state->Call(name, line));
    }
    // An injected failure wins; otherwise success needs the device attached, in the same
    // generation and acquired.
    HRESULT Answer(HRESULT injected) const { return FAILED(injected) ? injected : m_state->Status(*m_handle); }

    std::shared_ptr<State::Handle> m_handle;
    std::string m_name;
    bool m_constant;
};

class FakeDevice final : public Counted<IDirectInputDevice8W> {
public:
    FakeDevice(std::shared_ptr<State> state, std::shared_ptr<State::Handle> handle)
        : Counted(std::move(state), "device"), m_handle(std::move(handle))
    {
    }

    HRESULT STDMETHODCALLTYPE GetProperty(REFGUID property, LPDIPROPHEADER header) override
    {
        std::lock_guard hold(m_state->lock);
        // The property is matched by the address of the reference, not by comparing GUID contents,
        // and the header must be exactly DIPROPGUIDANDPATH sized.
        if (&property != &DIPROP_GUIDANDPATH || header->dwSize != sizeof(DIPROPGUIDANDPATH))
            return DIERR_UNSUPPORTED;
        const std::string& path = m_state->devices[m_handle->device].info.path;
        if (path.empty())
            return DIERR_UNSUPPORTED;
        auto* guidAndPath = reinterpret_cast<DIPROPGUIDANDPATH*>(header);
        // Each byte is widened to one WCHAR, at most MAX_PATH-1 of them, leaving room for the
        // terminator written below.
        std::size_t i = 0;
        for (; i < path.size() && i + 1 < MAX_PATH; ++i)
            guidAndPath->wszPath[i] = static_cast<WCHAR>(path[i]);
        guidAndPath->wszPath[i] = 0;
        return DI_OK;
    }
    HRESULT STDMETHODCALLTYPE EnumEffects(LPDIENUMEFFECTSCALLBACKW callback, LPVOID context, DWORD) override
    {
        // The effect mask is copied under the lock and the callback runs unlocked, so a callback
        // may call back into these doubles without deadlocking on the non-recursive mutex.
        unsigned effects;
        {
            std::lock_guard hold(m_state->lock);
            effects = m_state->devices[m_handle->device].info.effects;
        }
        const GUID* guids[] = {&GUID_Sine, &GUID_Square, &GUID_Triangle, &GUID_SawtoothUp, &GUID_SawtoothDown,
                               &GUID_ConstantForce};
        // Bit i of the mask selects guids[i]; a mask of 0x21 lists sine (bit 0) and constant (bit
        // 5).
        for (unsigned bit = 0; bit < std::size(guids); ++bit) {
            if (!(effects & (1u << bit)))
                continue;
            DIEFFECTINFOW info{};
            info.dwSize = sizeof info;
            info.guid = *guids[bit];
            info.dwEffType = IsEqualGUID(*guids[bit], GUID_ConstantForce) ? DIEFT_CONSTANTFORCE : DIEFT_PERIODIC;
            // Any answer other than DIENUM_CONTINUE stops the listing; the method still returns
            // DI_OK.
            if (callback(&info, context) != DIENUM_CONTINUE)
                break;
        }
        return DI_OK;
    }
    HRESULT STDMETHODCALLTYPE SetDataFormat(LPCDIDATAFORMAT format) override
    {
        std::lock_guard hold(m_state->lock);
        // Only logs and returns the injected result; the format is recognised by identity with
        // c_dfDIJoystick2.
        return m_state->Call("SetDataFormat",
                             std::string("SetDataFormat ") + (format == &c_dfDIJoystick2 ? "joystick2" : "other"));
    }
    HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND window, DWORD flags) override
    {
        std::lock_guard hold(m_state->lock);
        std::string line = "SetCooperativeLevel";
        if (flags & DISCL_EXCLUSIVE)
            line += " exclusive";
        if (flags & DISCL_NONEXCLUSIVE)
            line += " nonexclusive";
        if (flags & DISCL_BACKGROUND)
            line += " background";
        if (flags & DISCL_FOREGROUND)
            line += " foreground";
        // Any window other than the one handed out by Apis is flagged in the line.
        if (window != m_state->window)
            line += " other-window";
        return m_state->Call("SetCooperativeLevel", line);
    }
    HRESULT STDMETHODCALLTYPE Acquire() override
    {
        std::lock_guard hold(m_state->lock);
        HRESULT result = m_state->Call("Acquire", "Acquire");
        // An injected failure leaves the acquired flag as it was; a lost device also stays
        // unacquired.
        if (FAILED(result))
            return result;
        const State::Device& device = m_state->devices[m_handle->device];
        if (!device.attached || device.generation != m_handle->generation)
            return DIERR_INPUTLOST;
        m_handle->acquired = true;
        return DI_OK;
    }
    HRESULT STDMETHODCALLTYPE Unacquire() override
    {
        std::lock_guard hold(m_state->lock);
        // The flag is cleared before any injected failure is returned, so even a failed Unacquire
        // leaves the handle unacquired.
        m_handle->acquired = false;
        return m_state->Call("Unacquire", "Unacquire");
    }
    HRESULT STDMETHODCALLTYPE CreateEffect(REFGUID guid, LPCDIEFFECT effect, LPDIRECTINPUTEFFECT* out,
                                           LPUNKNOWN) override
    {
        *out = nullptr;
        const bool constant = IsEqualGUID(guid, GUID_ConstantForce);
        int number;
        HRESULT result;
        {
            std::lock_guard hold(m_state->lock);
            // The number is taken before the failure check, so if the first create fails, the next
            // one logs as effect 2.
            number = ++m_state->effects;
            result = m_state->Call("CreateEffect", "CreateEffect " + std::to_string(number) + " " + EffectKind(guid) +
                                                       " " + Given(*effect, kWholeRecord, constant));
            if (FAILED(result))
                return result;
            // Only loss aborts here; an unacquired device still gets the effect, reported as
            // DI_DOWNLOADSKIPPED below.
            result = m_state->Status(*m_handle);
            if (result == DIERR_INPUTLOST)
                return result;
        }
        // Built after the lock is released because the Counted constructor takes the same
        // non-recursive mutex.
        auto* made = new FakeEffect(m_state, m_handle, number, constant);
        // Validation comes after construction; Release logs "Release effect <n>" and gives back
        // the live reference.
        if (effect->dwSize != sizeof(DIEFFECT) || !made->SizeFits(*effect) || effect->cAxes == 0) {
            made->Release();
            return DIERR_INVALIDPARAM;
        }
        *out = made;
        return result == DI_OK ? DI_OK : DI_DOWNLOADSKIPPED;
    }

    HRESULT STDMETHODCALLTYPE GetCapabilities(LPDIDEVCAPS) override { return kUnused; }
    HRESULT STDMETHODCALLTYPE EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKW, LPVOID, DWORD) override { return kUnused; }
    HRESULT STDMETHODCALLTYPE SetProperty(REFGUID, LPCDIPROPHEADER) override { return kUnused; }
    HRESULT STDMETHODCALLTYPE GetDeviceState(DWORD, LPVOID) override { return kUnused; }
    HRESULT STDMETHODCALLTYPE GetDeviceData(DWORD, LPDIDEVICEOBJECTDATA, LPDWORD, DWORD) override { return kUnused; }
    HRESULT STDMETHODCALLTYPE SetEventNotification(HANDLE) override { return kUnused; }
    HRESULT STDMETHODCALLTYPE GetObjectInfo(LPDIDEVICEOBJECTINSTANCEW, DWORD, DWORD) override { return kUnused; }
    HRESULT STDMETHODCALLTYPE GetDeviceInfo(LPDIDEVICEINSTANCEW) override { return kUnused; }
    HRESULT STDMETHODCALLTYPE RunControlPanel(HWND, DWORD) override { return kUnused; }
    HRESULT STDMETHODCALLTYPE Initialize(HINSTANCE, DWORD, REFGUID) override { return kUnused; }
    HRESULT STDMETHODCALLTYPE GetEffectInfo(LPDIEFFECTINFOW, REFGUID) override { return kUnused; }
    HRESULT STDMETHODCALLTYPE GetForceFeedbackState(LPDWORD) override { return kUnused; }
    HRESULT STDMETHODCALLTYPE SendForceFeedbackCommand(DWORD) override { return kUnused; }
    HRESULT STDMETHODCALLTYPE EnumCreatedEffectObjects(LPDIENUMCREATEDEFFECTOBJECTSCALLBACK, LPVOID, DWORD) override
    {
        return kUnused;
    }
    HRESULT STDMETHODCALLTYPE Escape(LPDIEFFESCAPE) override { return kUnused; }
    HRESULT STDMETHODCALLTYPE Poll() override { return kUnused; }
    HRESULT STDMETHODCALLTYPE SendDeviceData(DWORD, LPCDIDEVICEOBJECTDATA, LPDWORD, DWORD) override { return kUnused; }
    HRESULT STDMETHODCALLTYPE EnumEffectsInFile(LPCWSTR, LPDIENUMEFFECTSINFILECALLBACK, LPVOID, DWORD) override
    {
        return kUnused;
    }
    HRESULT STDMETHODCALLTYPE WriteEffectToFile(LPCWSTR, DWORD, LPDIFILEEFFECT, DWORD) override { return kUnused; }
    HRESULT STDMETHODCALLTYPE BuildActionMap(LPDIACTIONFORMATW, LPCWSTR, DWORD) override { return kUnused; }
    HRESULT STDMETHODCALLTYPE SetActionMap(LPDIACTIONFORMATW, LPCWSTR, DWORD) override { return kUnused; }
    HRESULT STDMETHODCALLTYPE GetImageInfo(LPDIDEVICEIMAGEINFOHEADERW) override { return kUnused; }

private:
    std::shared_ptr<State::Handle> m_handle;
};

class FakeDirectInput final : public Counted<IDirectInput8W> {
public:
    explicit FakeDirectInput(std::shared_ptr<State> state) : Counted(std::move(state), "input") {}

    HRESULT STDMETHODCALLTYPE CreateDevice(REFGUID instance, LPDIRECTINPUTDEVICE8W* out, LPUNKNOWN) override
    {
        *out = nullptr;
        // The handle is filled under the lock; the device object is built after the lock is
        // released because its constructor locks too.
        auto handle = std::make_shared<State::Handle>();
        {
            std::lock_guard hold(m_state->lock);
            std::size_t i = 0;
            // Linear search comparing the 16 raw bytes of each instance with the GUID; the first
            // match wins.
            while (i < m_state->devices.size() &&
                   std::memcmp(m_state->devices[i].info.instance.data(), &instance, sizeof instance) != 0)
                ++i;
            // A found but unplugged device counts as unknown: it is logged as "unknown" and
            // answers DIERR_DEVICENOTREG unless an injected failure comes first.
            const bool known = i < m_state->devices.size() && m_state->devices[i].attached;
            HRESULT result =
                m_state->Call("CreateDevice", "CreateDevice " + (known ? m_state->devices[i].info.name : "unknown"));
            if (FAILED(result))
                return result;
            if (!known)
                return DIERR_DEVICENOTREG;
            handle->device = i;
            handle->generation = m_state->devices[i].generation;
        }
        *out = new FakeDevice(m_state, handle);
        return DI_OK;
    }
    HRESULT STDMETHODCALLTYPE EnumDevices(DWORD type, LPDIENUMDEVICESCALLBACKW callback, LPVOID context,
                                          DWORD flags) override
    {
        // The instances are gathered under the lock and the callbacks run after it is released.
        std::vector<DIDEVICEINSTANCEW> listed;
        {
            std::lock_guard hold(m_state->lock);
            std::string line = "EnumDevices";
            line += type == DI8DEVCLASS_GAMECTRL ? " gamectrl" : " other";
            if (flags & DIEDFL_ATTACHEDONLY)
                line += " attached";
            if (flags & DIEDFL_FORCEFEEDBACK)
                line += " forcefeedback";
            HRESULT result = m_state->Call("EnumDevices", line);
            if (FAILED(result))
                return result;
            // Unplugged devices are skipped whatever the flags; the class and flags only shape the
            // logged line.
            for (const State::Device& device : m_state->devices) {
                if (!device.attached)
                    continue;
                DIDEVICEINSTANCEW instance{};
                instance.dwSize = sizeof instance;
                std::memcpy(&instance.guidInstance, device.info.instance.data(), sizeof instance.guidInstance);
                // MAKELONG puts the vendor in the low word and the product in the high word:
                // vendor 0x1234, product 0x5678 give Data1 0x56781234.
                instance.guidProduct.Data1 = MAKELONG(device.info.vendor, device.info.product);
                instance.dwDevType = DI8DEVTYPE_DRIVING | DIDEVTYPE_HID;
                // The name is widened byte by byte; the zeroed record supplies the terminator,
                // with at most MAX_PATH-1 characters copied.
                for (std::size_t i = 0; i < device.info.name.size() && i + 1 < MAX_PATH; ++i)
                    instance.tszProductName[i] = static_cast<WCHAR>(device.info.name[i]);
                listed.push_back(instance);
            }
        }
        for (const DIDEVICEINSTANCEW& instance : listed)
            if (callback(&instance, context) != DIENUM_CONTINUE)
                break;
        return DI_OK;
    }

    HRESULT STDMETHODCALLTYPE GetDeviceStatus(REFGUID) override { return kUnused; }
    HRESULT STDMETHODCALLTYPE RunControlPanel(HWND, DWORD) override { return kUnused; }
    HRESULT STDMETHODCALLTYPE Initialize(HINSTANCE, DWORD) override { return kUnused; }
    HRESULT STDMETHODCALLTYPE FindDevice(REFGUID, LPCWSTR, LPGUID) override { return kUnused; }
    HRESULT STDMETHODCALLTYPE EnumDevicesBySemantics(LPCWSTR, LPDIACTIONFORMATW, LPDIENUMDEVICESBYSEMANTICSCBW, LPVOID,
                                                     DWORD) override
    {
        return kUnused;
    }
    HRESULT STDMETHODCALLTYPE ConfigureDevices(LPDICONFIGUREDEVICESCALLBACK, LPDICONFIGUREDEVICESPARAMSW, DWORD,
                                               LPVOID) override
    {
        return kUnused;
    }
};

}  // namespace

FakeInput::FakeInput() : m_state(std::make_shared<State>()) {}

FakeInput::~FakeInput() = default;

// Each lambda holds its own copy of the State pointer, so the APIs keep working for as long as
// they are held.
std::shared_ptr<InputApis> FakeInput::Apis() const
{
    auto apis = std::make_shared<InputApis>();
    std::shared_ptr<State> state = m_state;
    apis->createDirectInput = [state](IDirectInput8W** out) -> HRESULT {
        {
            std::lock_guard hold(state->lock);
            HRESULT result = state->Call("DirectInput8Create", "DirectInput8Create");
            if (FAILED(result))
                return result;
        }
        *out = new FakeDirectInput(state);
        return DI_OK;
    };
    // Always logged and never subject to FailNext; it succeeds only for a user below kXInputUsers
    // whose pad is connected.
    apis->setXInputState = [state](DWORD user, XINPUT_VIBRATION* vibration) -> DWORD {
        std::lock_guard hold(state->lock);
        state->calls.push_back("XInputSetState " + std::to_string(user) + " " +
                               std::to_string(vibration->wLeftMotorSpeed) + " " +
                               std::to_string(vibration->wRightMotorSpeed));
        return user < kXInputUsers && state->pads[user] ? ERROR_SUCCESS : ERROR_DEVICE_NOT_CONNECTED;
    };
    // The output is zeroed whether or not a pad answers.
    apis->getXInputState = [state](DWORD user, XINPUT_STATE* out) -> DWORD {
        std::lock_guard hold(state->lock);
        *out = {};
        return user < kXInputUsers && state->pads[user] ? ERROR_SUCCESS : ERROR_DEVICE_NOT_CONNECTED;
    };
    // The same handle SetCooperativeLevel compares against, so a caller using it is logged without
    // "other-window".
    apis->window = m_state->window;
    return apis;
}

void FakeInput::AddDevice(const ForceDeviceInfo& device)
{
    std::lock_guard hold(m_state->lock);
    // The new device starts attached with generation 0.
    m_state->devices.push_back({device});
}

// Affects every device with that name; the generation is left alone and bumped by Plug instead.
void FakeInput::Unplug(const std::string& name)
{
    std::lock_guard hold(m_state->lock);
    for (State::Device& device : m_state->devices)
        if (device.info.name == name)
            device.attached = false;
}

void FakeInput::Plug(const std::string& name)
{
    std::lock_guard hold(m_state->lock);
    for (State::Device& device : m_state->devices) {
        // Only an unplugged device gets a new generation; Plug on an attached device changes
        // nothing.
        if (device.info.name == name && !device.attached) {
            device.attached = true;
            ++device.generation;
        }
    }
}

// The long result is stored as the HRESULT returned by the next call with that name.
void FakeInput::FailNext(const std::string& call, long result)
{
    std::lock_guard hold(m_state->lock);
    m_state->failures[call] = result;
}

void FakeInput::ConnectPad(unsigned user, bool connected)
{
    std::lock_guard hold(m_state->lock);
    // at() throws std::out_of_range for a user of kXInputUsers or above.
    m_state->pads.at(user) = connected;
}

std::vector<std::string> FakeInput::Calls() const
{
    std::lock_guard hold(m_state->lock);
    return m_state->calls;
}

// Filters a copy taken under the lock; an empty prefix matches every line.
std::vector<std::string> FakeInput::Calls(const std::string& prefix) const
{
    std::vector<std::string> matching;
    for (const std::string& line : Calls())
        if (line.compare(0, prefix.size(), prefix) == 0)
            matching.push_back(line);
    return matching;
}

void FakeInput::ClearCalls()
{
    std::lock_guard hold(m_state->lock);
    m_state->calls.clear();
}

int FakeInput::LiveReferences() const
{
    std::lock_guard hold(m_state->lock);
    return m_state->live;
}

// All 16 bytes of the instance equal `seed`, so two devices made with the same seed share an
// instance and CreateDevice finds the first one.
ForceDeviceInfo TestDevice(const std::string& name, std::uint16_t vendor, std::uint16_t product, unsigned effects,
                           std::uint8_t seed)
{
    ForceDeviceInfo device;
    device.instance.fill(seed);
    device.name = name;
    device.vendor = vendor;
    device.product = product;
    device.effects = effects;
    return device;
}

}  // namespace tvx
