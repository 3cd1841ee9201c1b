#pragma once
// The engine tick, run on every WM_TIMER of the main dialog. The dialog inherits it and keeps the
// engine state as its own members (m_nDeviceKind, m_nSliderPos, m_dwMagnitude, m_dwPeriod,
// m_nEngineLevel, m_nThrottle, with m_pSlider and m_pEffect), and supplies what the tick
// needs around it:
//   SampleThrottle()            takes a throttle sample into m_nThrottle (or leaves it)
//   m_pSlider->SendMessage()    answers TBM_GETPOS with the engine-size position
//   UpdateGauge(int)            steps the tachometer toward a target angle
//   SetDlgItemText(int, text)   the frequency line
//   Default()                   the framework's processing of the current message
//   kFrequencyId, kRevTimer     the frequency line's control id, and the timer that runs the
//                               rev step (every other timer runs the gauge step)

#include "engine/EngineModel.h"
#include "tvx/CTavCompoundEffect.h"
#include "tvx/CTavPeriodic.h"
#include "win/WinMessages.h"

template <class Dlg>
class EngineTick {
public:
    void OnTimer(UINT nIDEvent)
    {
        Dlg& dlg = static_cast<Dlg&>(*this);

        dlg.SampleThrottle();

        int position = static_cast<int>(dlg.m_pSlider->SendMessage(TBM_GETPOS, 0, 0));
        if (position != dlg.m_nSliderPos) {
            dlg.m_nSliderPos = position;
            dlg.m_dwMagnitude = static_cast<DWORD>(position) * engine::kMagnitudePerSliderStep;
            if (dlg.m_pEffect)
                Periodic(dlg)->ChangeParameters(dlg.m_dwMagnitude, TAV_UNCHANGED, TAV_UNCHANGED, kUnchanged,
                                                kUnchanged, kUnchanged, TAV_UNCHANGED, TAV_ENVELOPE_UNCHANGED);
        }

        if (nIDEvent == Dlg::kRevTimer) {
            engine::RevStep step = engine::StepRevs(dlg.m_nDeviceKind, dlg.m_nThrottle, dlg.m_nEngineLevel);
            if (step.limited)
                dlg.m_nThrottle = step.throttle;
            if (step.period) {
                dlg.m_dwPeriod = *step.period;
                if (dlg.m_pEffect)
                    Periodic(dlg)->ChangeParameters(TAV_UNCHANGED, dlg.m_dwPeriod / 1000, TAV_UNCHANGED, kUnchanged,
                                                    kUnchanged, kUnchanged, TAV_UNCHANGED, TAV_ENVELOPE_UNCHANGED);
                dlg.m_nEngineLevel = step.level;
            }
        } else {
            dlg.UpdateGauge(engine::GaugeTarget(dlg.m_nThrottle));
        }

        dlg.SetDlgItemText(Dlg::kFrequencyId, engine::FrequencyText(dlg.m_dwPeriod).c_str());
        dlg.Default();
    }

private:
    static constexpr LONG kUnchanged = static_cast<LONG>(TAV_UNCHANGED);

    // The library creates an effect only when its first contained effect is periodic.
    static CTavPeriodic* Periodic(Dlg& dlg)
    {
        return static_cast<CTavPeriodic*>(dlg.m_pEffect->GetContainedEffect(0));
    }
};
