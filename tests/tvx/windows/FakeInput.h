#pragma once
// Doubles of DirectInput 8 and XInput for the Windows device layers, in a header free of Windows
// types so that tests of the devices (which see the project's own DirectInput records) can use
// them too. Every call that reaches a double is written down as one line:
//
//   DirectInput8Create | EnumDevices | Release input
//   CreateDevice <name> | SetDataFormat joystick2 | SetCooperativeLevel exclusive background
//   Acquire | Unacquire | Release device
//   CreateEffect <n> <sine|square|...|constant> <what DirectInput was given>
//   Download <n> | Start <n> <count|infinite> | Stop <n> | Unload <n> | Release effect <n>
//   SetParameters <n> <parts> <what was given>
//   XInputSetState <user> <left motor> <right motor>
//
// where <n> counts the effects created since the doubles were made, <parts> are the DIEP_ flags
// (typespecific, duration, envelope, and any other as hex) and what was given reads
// "magnitude=M period=P" (and offset, phase, duration, envelope when not 0 or infinite).

#include "tvx/windows/DirectInputDevices.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tvx {

struct InputApis;

class FakeInput {
public:
    FakeInput();
    ~FakeInput();
    FakeInput(const FakeInput&) = delete;
    FakeInput& operator=(const FakeInput&) = delete;

    // The entry points that lead to these doubles.
    std::shared_ptr<InputApis> Apis() const;

    // A force-feedback game controller, attached.
    void AddDevice(const ForceDeviceInfo& device);
    // While unplugged, a device is not listed and every call on it fails with DIERR_INPUTLOST
    // (DIERR_NOTACQUIRED once it has been lost), Acquire too. Plugged back, it can be acquired
    // again; its effects are gone from it.
    void Unplug(const std::string& name);
    void Plug(const std::string& name);
    // The next call named `call` ("CreateEffect", "Acquire", "SetParameters" ...) fails with `result`.
    void FailNext(const std::string& call, long result);

    // XInput: whether a pad is on `user`; the others answer ERROR_DEVICE_NOT_CONNECTED.
    void ConnectPad(unsigned user, bool connected);

    std::vector<std::string> Calls() const;
    // The calls whose line starts with `prefix`.
    std::vector<std::string> Calls(const std::string& prefix) const;
    void ClearCalls();
    // References handed out and not released yet: 0 once everything was let go.
    int LiveReferences() const;

    struct State;  // what the doubles share

private:
    std::shared_ptr<State> m_state;
};

// A device for the tables of tests: a DirectInput instance made of `seed`.
ForceDeviceInfo TestDevice(const std::string& name, std::uint16_t vendor, std::uint16_t product, unsigned effects,
                           std::uint8_t seed = 1);

}  // namespace tvx
