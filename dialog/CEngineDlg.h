#pragma once
// Zorbo's main window: the engine, its gauge and its device in one modal dialog.

#include "afx/CDialog.h"
#include "device/ThrottleInput.h"
#include "engine/EngineTick.h"
#include "engine/Tachometer.h"
#include "tvx/CTavProject.h"

class CEngineDlg : public CDialog,
                   public EngineTick<CEngineDlg>,
                   public ThrottleInput<CEngineDlg>,
                   public Tachometer<CEngineDlg> {
public:
    explicit CEngineDlg(CWnd* pParent = nullptr);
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
