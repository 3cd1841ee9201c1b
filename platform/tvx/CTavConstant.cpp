/*
 * Builds a constant-force effect by passing its parameters to the shared effect base.
 */
#include "tvx/CTavConstant.h"

CTavConstant::CTavConstant(CTavCompoundEffect& owner, const tvx::ConstantParams& params)
    : CTavEffect(owner, params)
{
}
