#pragma once
// Zorbo's main window: the engine, its gauge and its device in one modal dialog.

#include "afx/CDialog.h"
#include "device/ThrottleInput.h"
#include "engine/EngineTick.h"
#include "engine/Tachometer.h"
#include "resources/resource.h"
#include "tvx/CTavProject.h"

#include <functional>

// What the program hands the main dialog beyond its template.
struct EngineDlgParts {
    // A game's telemetry whose revs take the place of the device's throttle; null for none.
    // It must outlive the dialog.
    telemetry::Listener* telemetry = nullptr;
    // Told each angle the gauge steps to (a wheel's rev lights); empty for none.
    std::function<void(int angle)> onGaugeAngle;
};

class CEngineDlg : public CDialog,
                   public EngineTick<CEngineDlg>,
                   public ThrottleInput<CEngineDlg>,
                   public Tachometer<CEngineDlg> {
public:
    explicit CEngineDlg(CWnd* pParent = nullptr);
    explicit CEngineDlg(const EngineDlgParts& parts, CWnd* pParent = nullptr);
    ~CEngineDlg() override;

    BOOL DestroyWindow() override;

    void OnIgnition();
    void OnEngineKill();
    void RestartEffect(const char* pszName);
    BOOL ReadEngineParameters();
    void OnPaint();
    void OnSysCommand(UINT nID, LPARAM lParam);
    HCURSOR OnQueryDragIcon();

    // Read-only views for tests and the scenario runner.
    int DeviceKind() const { return m_nDeviceKind; }
    int SliderPos() const { return m_nSliderPos; }
    DWORD Magnitude() const { return m_dwMagnitude; }
    DWORD Period() const { return m_dwPeriod; }
    int EngineLevel() const { return m_nEngineLevel; }
    int Throttle() const { return m_nThrottle; }
    int GaugeAngle() const { return m_nGaugeAngle; }
    POINT Redline() const { return m_ptRedline; }
    HICON Icon() const { return m_hIcon; }
    const CTavCompoundEffect* Effect() const { return m_pEffect; }
    const CTavProject* Project() const { return m_pProject; }
    const CTavDevice* Device() const { return m_pDevice; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    DECLARE_MESSAGE_MAP()

private:
    friend class EngineTick<CEngineDlg>;
    friend class ThrottleInput<CEngineDlg>;
    friend class Tachometer<CEngineDlg>;

    // What the inherited parts need of the dialog's resources.
    static constexpr int kStatusId = IDC_STATUS;
    static constexpr int kFrequencyId = IDC_FREQUENCY;
    static constexpr int kGaugeId = IDC_GAUGE;
    static constexpr UINT kRevTimer = 1;
    static constexpr UINT kGaugeTimer = 2;

    void PaintMinimized();
    void DisableButton(int id);

    HICON m_hIcon;
    int m_nDeviceKind;
    CWnd* m_pSlider;
    POINT m_ptRedline;
    int m_nGaugeAngle;
    int m_nSliderPos;
    DWORD m_dwMagnitude;
    DWORD m_dwPeriod;
    int m_nEngineLevel;
    DIJOYSTATE m_joyState;
    int m_nThrottle;
    CTavCompoundEffect* m_pEffect;
    CTavProject* m_pProject;
    CTavDevice* m_pDevice;
};

// Where a minimised window draws its icon: centred, with the division truncating toward zero.
inline POINT MinimizedIconOrigin(int clientWidth, int clientHeight, int iconWidth, int iconHeight)
{
    return {(clientWidth - iconWidth + 1) / 2, (clientHeight - iconHeight + 1) / 2};
}
