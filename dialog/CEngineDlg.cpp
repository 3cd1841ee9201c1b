/*
 * Runs the engine dialog's own handlers, while the inherited EngineTick, ThrottleInput and
 * Tachometer parts work on its members. The constructor points throttle sampling at the current
 * host and any game. OnInitDialog then creates the device, identifies it, opens zorbo.tvp and
 * reads the Engine effect's magnitude and period into the slider, stopping at the first failure
 * with a message in the status line. Ignition starts the rev and gauge timers and a fresh Engine
 * effect, and Kill stops them. DestroyWindow releases the effect, the project and the device, in
 * that order.
 */
#include "dialog/CEngineDlg.h"

#include "afx/CMenu.h"
#include "afx/CPaintDC.h"
#include "afx/CString.h"
#include "afx/CWinApp.h"
#include "dialog/CAboutDlg.h"
#include "resources/resource.h"

#include <cstring>

namespace {

// The gauge timer fires twice for each rev tick: every 55 ms against 110 ms.
constexpr UINT kRevIntervalMs = 110;
constexpr UINT kGaugeIntervalMs = 55;
constexpr UINT kWarning = MB_OK | MB_ICONWARNING;

}  // namespace

BEGIN_MESSAGE_MAP(CEngineDlg, CDialog)
    ON_WM_SYSCOMMAND()
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_BN_CLICKED(IDC_IGNITION, OnIgnition)
    ON_WM_TIMER()
    ON_BN_CLICKED(IDC_ENGINE_KILL, OnEngineKill)
END_MESSAGE_MAP()

CEngineDlg::CEngineDlg(CWnd* pParent) : CEngineDlg(EngineDlgParts{}, pParent) {}

CEngineDlg::CEngineDlg(const EngineDlgParts& parts, CWnd* pParent) : CDialog(IDD_ZORBO_DIALOG, pParent)
{
    // host::Current() is the host installed when the dialog is built; throttle sampling keeps a
    // pointer to it.
    SampleFrom(host::Current(), parts.telemetry);
    TellGaugeAngle(parts.onGaugeAngle);
    m_hIcon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
    m_pDevice = nullptr;
    m_pProject = nullptr;
    m_pEffect = nullptr;
    m_pSlider = nullptr;
    m_nEngineLevel = 0;
    m_nThrottle = 0;
    m_nGaugeAngle = 0;
    m_nSliderPos = engine::kInitialSliderPos;
    // Start-up sets these, unless it ends early; the engine must still be safe to start then.
    m_nDeviceKind = engine::kNoDeviceKind;
    m_dwMagnitude = engine::kInitialMagnitude;
    m_dwPeriod = engine::kIdlePeriod;
    m_ptRedline = POINT{0, 0};
    // Zeroed so the state starts at lY = 0, which JoystickThrottle maps to 0, idle.
    std::memset(&m_joyState, 0, sizeof m_joyState);
}

CEngineDlg::~CEngineDlg() = default;

void CEngineDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
}

void CEngineDlg::DisableButton(int id)
{
    GetDlgItem(id)->EnableWindow(FALSE);
}

BOOL CEngineDlg::OnInitDialog()
{
    CDialog::OnInitDialog();

    // The About entry of the system menu.
    if (CMenu* pSysMenu = GetSystemMenu(FALSE)) {
        CString strAboutMenu;
        strAboutMenu.LoadString(IDS_ABOUTBOX);
        if (!strAboutMenu.IsEmpty()) {
            pSysMenu->AppendMenu(MF_SEPARATOR);
            pSysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, strAboutMenu);
        }
    }

    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

    m_pSlider = GetDlgItem(IDC_ENGINE_SIZE);
    m_pSlider->SendMessage(TBM_SETRANGEMIN, FALSE, 0);
    // The slider spans 0..500 steps; ReadEngineParameters sets its position from the effect's
    // magnitude.
    m_pSlider->SendMessage(TBM_SETRANGEMAX, FALSE, 500);

    m_pDevice = CTavDevice::CreateDevice(AfxGetInstanceHandle(), m_hWnd);
    if (!m_pDevice) {
        MessageBox("***Initialization FAILED***", "Device Error", kWarning);
        SetDlgItemText(IDC_STATUS, "***Initialization FAILED***");
        DisableButton(IDC_IGNITION);
        return FALSE;
    }

    DeviceIdentity identity = IdentifyDevice(m_pDevice);
    m_nDeviceKind = identity.nKind;
    if (identity.outcome == DeviceOutcome::UnknownKind) {
        MessageBox("Unknown Device Type", "Unknown Device", kWarning);
        SetDlgItemText(IDC_STATUS, "Unknown Device Type");
        DisableButton(IDC_IGNITION);
        DisableButton(IDC_ENGINE_KILL);
        return FALSE;
    }
    // Room for the 8 characters of "Zorbo - " plus the name, which is at most 259 characters and
    // its terminator in szName's 260.
    char szTitle[268];
    wsprintf(szTitle, "Zorbo - %s", identity.szName);
    SetWindowText(szTitle);
    SetDlgItemText(IDC_STATUS, identity.szName);
    // The name is shown but no project is loaded: Ignition still starts the timers, and
    // RestartEffect returns early because m_pProject is null.
    if (identity.outcome == DeviceOutcome::AxisSetupFailed)
        return FALSE;

    // Kept in m_pProject even when OpenFile fails, so DestroyWindow closes and deletes it either
    // way.
    m_pProject = new CTavProject;
    if (!m_pProject->OpenFile("zorbo.tvp", m_pDevice)) {
        MessageBox("Could not load zorbo.tvp.", "Missing Resource", kWarning);
        SetDlgItemText(IDC_STATUS, "Could not load zorbo.tvp");
        DisableButton(IDC_IGNITION);
        DisableButton(IDC_ENGINE_KILL);
        return FALSE;
    }

    ReadEngineParameters();

    GetDlgItem(IDC_STATUS)->ShowWindow(SW_SHOW);
    GetDlgItem(IDC_FREQUENCY)->ShowWindow(SW_SHOW);
    return TRUE;
}

// Creates the Engine effect only to read its first contained effect's periodic parameters, then
// destroys it, so m_pEffect is null again until Ignition.
BOOL CEngineDlg::ReadEngineParameters()
{
    m_pEffect = m_pProject->CreateEffect("Engine", m_pDevice, 0);
    if (!m_pEffect) {
        SetDlgItemText(IDC_STATUS, "ERROR: LoadEffect Failed.");
        return FALSE;
    }
    TACTRA_EFFECT effect;
    m_pEffect->GetContainedEffect(0)->GetParameters(effect);
    const auto* periodic = static_cast<const TACTRA_PERIODIC*>(effect.lpvTypeSpecificParams);
    m_dwMagnitude = periodic->dwMagnitude;
    m_dwPeriod = periodic->dwPeriod;
    // Each slider step stands for engine::kMagnitudePerSliderStep of magnitude; the integer
    // division drops any remainder.
    m_nSliderPos = static_cast<int>(m_dwMagnitude / engine::kMagnitudePerSliderStep);
    m_pSlider->SendMessage(TBM_SETPOS, TRUE, m_nSliderPos);
    m_pProject->DestroyEffect(m_pEffect);
    m_pEffect = nullptr;
    return TRUE;
}

void CEngineDlg::OnIgnition()
{
    SetTimer(kRevTimer, kRevIntervalMs, nullptr);
    SetTimer(kGaugeTimer, kGaugeIntervalMs, nullptr);
    RestartEffect("Engine");
    // Disabled so a second click cannot start the timers twice; OnEngineKill enables it again.
    DisableButton(IDC_IGNITION);
}

void CEngineDlg::RestartEffect(const char* pszName)
{
    // Any earlier effect is stopped and destroyed first, so only one Engine effect exists at a
    // time.
    if (m_pEffect) {
        m_pEffect->Stop();
        m_pProject->DestroyEffect(m_pEffect);
        m_pEffect = nullptr;
    }
    if (!m_pProject)
        return;
    m_pEffect = m_pProject->CreateEffect(pszName, nullptr, 0);
    if (!m_pEffect) {
        SetDlgItemText(IDC_STATUS, "ERROR: LoadEffect Failed.");
        return;
    }
    if (!m_pEffect->Start(TAV_UNTIL_STOPPED, 0))
        SetDlgItemText(IDC_STATUS, "ERROR: StartEffect Failed.");
}

// Stops the effect without destroying it; the next Ignition's RestartEffect destroys and recreates
// it.
void CEngineDlg::OnEngineKill()
{
    KillTimer(kRevTimer);
    KillTimer(kGaugeTimer);
    GetDlgItem(IDC_IGNITION)->EnableWindow(TRUE);
    if (m_pEffect)
        m_pEffect->Stop();
}

void CEngineDlg::OnPaint()
{
    if (IsIconic()) {
        PaintMinimized();
        return;
    }
    DrawGaugeBackground();
    DrawGaugeReading();
    Default();
}

void CEngineDlg::PaintMinimized()
{
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.m_hDC), 0);
    int cxIcon = GetSystemMetrics(SM_CXICON);
    int cyIcon = GetSystemMetrics(SM_CYICON);
    RECT rect;
    GetClientRect(&rect);
    // Example: a 36 by 36 client area and a 32 by 32 icon give an origin of (2, 2), since (36 - 32
    // + 1) / 2 is 2.
    POINT at = MinimizedIconOrigin(rect.right - rect.left, rect.bottom - rect.top, cxIcon, cyIcon);
    dc.DrawIcon(at.x, at.y, m_hIcon);
}

void CEngineDlg::OnSysCommand(UINT nID, LPARAM)
{
    // Windows uses the low four bits of a system command's ID, so they are masked off before
    // comparing.
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg dlgAbout;
        dlgAbout.DoModal();
    } else {
        Default();
    }
}

HCURSOR CEngineDlg::OnQueryDragIcon()
{
    return static_cast<HCURSOR>(m_hIcon);
}

BOOL CEngineDlg::DestroyWindow()
{
    // Timers go first, so no tick reaches an effect being destroyed. The effect goes before the
    // project that destroys it, and the project is closed and deleted before the device it was
    // opened on.
    KillTimer(kRevTimer);
    KillTimer(kGaugeTimer);
    if (m_pEffect) {
        m_pProject->DestroyEffect(m_pEffect);
        m_pEffect = nullptr;
    }
    if (m_pProject) {
        m_pProject->Close();
        delete m_pProject;
        m_pProject = nullptr;
    }
    if (m_pDevice) {
        delete m_pDevice;
        m_pDevice = nullptr;
    }
    return CDialog::DestroyWindow();
}
