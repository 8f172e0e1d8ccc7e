; SPDX-License-Identifier: GPL-3.0-or-later
; The Windows installer: a per-user install (no administrator) into
; %LOCALAPPDATA%\Programs\Quimbel, a Start-menu entry that starts the game in
; Documents\Quimbel (where date.txt lives), and an uninstaller listed in the
; system's apps, both with the large icon quimbel.ico of the program's
; folder, and a Start-menu entry for the help beside the program. Built by
; tools/windows-package, which defines VERSION, VERSION4 (four numbers),
; STAGE (the program's folder), FILES (the uninstaller's list of them), ICON,
; OUTFILE and TARGET: amd64-unicode for 64-bit Windows, x86-unicode for the
; 32-bit program, which installs on both into the same per-user folder.

Unicode true
Target ${TARGET}
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include "MUI2.nsh"
!include "x64.nsh"

!define PRODUCT "Quimbel"
!define PUBLISHER "Quimbel developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quimbel"

Name "${PRODUCT}"
Caption "${PRODUCT} ${VERSION} セットアップ"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

; The folder the game starts in, where its history date.txt lives.
!define HISTORY_DIR "$DOCUMENTS\${PRODUCT}"
!define HELP_ENTRY "$SMPROGRAMS\${PRODUCT} のヘルプ.lnk"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "${PRODUCT} を起動する"
!define MUI_FINISHPAGE_RUN_FUNCTION StartGame

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!define MUI_UNCONFIRMPAGE_TEXT_TOP "${PRODUCT} をこのコンピューターから削除します。プレイの記録 (date.txt) は削除されず、${HISTORY_DIR} にそのまま残ります。"
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Japanese"

VIProductVersion "${VERSION4}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "FileDescription" "${PRODUCT} ${VERSION} セットアップ"
VIAddVersionKey /LANG=${LANG_JAPANESE} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "LegalCopyright" "GPL-3.0-or-later"

Function .onInit
!if "${TARGET}" == "amd64-unicode"
    ${IfNot} ${RunningX64}
        MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} は 64 ビット版の Windows 10 または 11 が必要です。"
        Abort
    ${EndIf}
!endif
FunctionEnd

Function StartGame
    SetOutPath "${HISTORY_DIR}"
    Exec '"$INSTDIR\quimbel.exe"'
FunctionEnd

Section
    ; What is installed there already (an older version, or the other
    ; architecture's, whose DLLs differ) goes first, its uninstaller's way.
    IfFileExists "$INSTDIR\uninstall.exe" 0 +2
        ExecWait '"$INSTDIR\uninstall.exe" /S _?=$INSTDIR'
    SetOutPath "$INSTDIR"
    File /r "${STAGE}\*"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; The shortcut's working folder is the output path when it is made.
    CreateDirectory "${HISTORY_DIR}"
    SetOutPath "${HISTORY_DIR}"
    CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\quimbel.exe" "" "$INSTDIR\quimbel.ico" 0
    SetOutPath "$INSTDIR"
    CreateShortCut "${HELP_ENTRY}" "$INSTDIR\help-ja.txt"

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quimbel.ico"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

; Only the installed files go: a date.txt anywhere, the history folder with
; it, and whatever the player put in the program's folder stay.
Section "Uninstall"
    !include "${FILES}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    Delete "${HELP_ENTRY}"
    RMDir "${HISTORY_DIR}"
    DetailPrint "プレイの記録 (date.txt) は削除せずに残しました。"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
