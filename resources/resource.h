#pragma once
// Identifiers of Zorbo's resources and of the controls of its dialogs.

#define IDM_ABOUTBOX 0x0010
#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_ZORBO_DIALOG 102
#define IDR_MAINFRAME 128

#define IDC_IGNITION 1000
#define IDC_STATUS 1001
#define IDC_FREQUENCY 1002
#define IDC_GAUGE 1005
#define IDC_ENGINE_KILL 1006
#define IDC_ENGINE_SIZE 1008
