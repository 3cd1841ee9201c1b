; Zorbo's installer for Windows: one user's install, no administrator needed.
; scripts/package-windows runs makensis with
;   VERSION  the programs' version (1.1.0)
;   FILES    an include with the macros ZorboInstallFiles and ZorboUninstallFiles, which name
;            the portable folder's files one by one, so that the uninstaller removes exactly
;            what was installed
;   ICON     the programs' .ico
;   LICENSE  Zorbo's licence as the package holds it (CRLF), shown before anything is installed
;   OUTFILE  the installer to write
Unicode true
; 64-bit, as the programs are; it also runs where Wine has no 32-bit side.
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Zorbo"
!define SHORTCUT "$SMPROGRAMS\Zorbo.lnk"

Name "Zorbo ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Zorbo"
; A second install goes where the first went.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Zorbo ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "Zorbo"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "Zorbo ${VERSION} setup"
VIAddVersionKey /LANG=1033 "CompanyName" "The Zorbo developers"
VIAddVersionKey /LANG=1033 "LegalCopyright" "The Zorbo developers, MIT licence"

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "${FILES}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "Setup will install Zorbo ${VERSION} for you: no administrator is needed, and other users of this computer are not affected.$\r$\n$\r$\nIf Zorbo is running, close it first.$\r$\n$\r$\nClick Next to continue."
!define MUI_FINISHPAGE_RUN "$INSTDIR\zorbo.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start Zorbo"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README.txt"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Per-user folders: the Start menu and AppData of the user who runs it.
Function .onInit
  SetShellVarContext current
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section "Zorbo"
  !insertmacro ZorboInstallFiles
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; The shortcut starts the program in its own folder.
  SetOutPath "$INSTDIR"
  CreateShortcut "${SHORTCUT}" "$INSTDIR\zorbo.exe" "" "$INSTDIR\zorbo.exe" 0 SW_SHOWNORMAL "" \
                 "Feel a running car engine on a force-feedback device"

  ; Settings' "Installed apps" entry.
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Zorbo"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The Zorbo developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zorbo.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Stops the uninstaller when the program $R0 is running: Windows lets nobody write to it then.
Function un.RefuseWhileRunning
  IfFileExists "$R0" 0 done
  ClearErrors
  FileOpen $R1 "$R0" a
  IfErrors 0 closed
    MessageBox MB_OK|MB_ICONSTOP "Zorbo is running ($R0). Close it, then uninstall again." /SD IDOK
    Abort
  closed:
  FileClose $R1
  done:
FunctionEnd

; Only what the installer put there: a file the user added keeps its folder.
Section "Uninstall"
  ; A running program cannot be deleted: then nothing is, and the entry stays for another try.
  StrCpy $R0 "$INSTDIR\zorbo.exe"
  Call un.RefuseWhileRunning
  StrCpy $R0 "$INSTDIR\zorbo-script.exe"
  Call un.RefuseWhileRunning
  !insertmacro ZorboUninstallFiles
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; The per-user programs folder, when ours was the last program in it.
  StrCmp "$INSTDIR" "$LOCALAPPDATA\Programs\Zorbo" 0 +2
    RMDir "$LOCALAPPDATA\Programs"
  Delete "${SHORTCUT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
