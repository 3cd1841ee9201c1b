/*
 * Declares the constant-force effect, which adds only a constructor to the base effect.
 */
#pragma once

#include "tvx/CTavEffect.h"

class CTavConstant : public CTavEffect {
public:
    CTavConstant(CTavCompoundEffect& owner, const tvx::ConstantParams& params);
};
