#pragma once
// A named effect of a project, made of one or more contained effects that play together.
// Created and destroyed through CTavProject.

#include "tvx/CTavEffect.h"

#include <memory>
#include <string>
#include <vector>

class CTavDevice;

class CTavCompoundEffect {
public:
    // Plays every contained effect from its start. dwIterations is how many times each plays
    // its duration, TAV_UNTIL_STOPPED to play until stopped; dwFlags must be 0.
    BOOL Start(DWORD dwIterations, DWORD dwFlags);
    BOOL Stop();

    // The contained effect at `index` (0 is the first), or null.
    CTavEffect* GetContainedEffect(LONG index);

    CTavCompoundEffect(const CTavCompoundEffect&) = delete;
    CTavCompoundEffect& operator=(const CTavCompoundEffect&) = delete;
    ~CTavCompoundEffect();

    // For the library's own classes.
    CTavCompoundEffect(std::string name, CTavDevice& device);
    const std::string& Name() const { return m_name; }
    CTavDevice* Device() { return m_device; }
    // Uploads every contained effect; on failure uploads none and says why.
    bool Upload(const std::vector<tvx::EffectParams>& effects, std::string& error);
    void Release();           // ends play and removes the effects from the device
    void ForgetDevice();      // the device is going away and takes the effects with it

private:
    std::string m_name;
    CTavDevice* m_device;
    std::vector<std::unique_ptr<CTavEffect>> m_contained;
};
